#!/usr/bin/env bash
# Starts a one-node Slurm cluster on this machine (slurmctld and slurmd on localhost, munge for
# authentication), submits a sweep of segregation-batch as a job array of four tasks, waits,
# merges the shards, checks the merged records against one unsharded run of the same sweep, and
# shuts the cluster down again. Everything lives in a scratch folder that is removed at the end;
# nothing is left running.
#
#   scripts/cluster-demo.sh                 # the sweep below
#   DEMO_SWEEP="--runs 50 --threshold 0:8 --seed 2" scripts/cluster-demo.sh
#   BUILD_DIR=build-nowin scripts/cluster-demo.sh   # use another build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-cluster

build=${BUILD_DIR:-build}
sweep=${DEMO_SWEEP:---runs 10 --threshold 0:8 --centres both --max-steps 1000 --seed 1}
tasks=4
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target segregation-batch
batch="$(cd "$build/src/batch" && pwd)/segregation-batch"

scratch="$(mktemp -d /tmp/cluster-demo.XXXXXX)"
export SLURM_CONF="$scratch/slurm.conf"
started_munged=""

# Whether process PID is still running: a process that has ended but is not yet reaped by its
# parent (a zombie) has ended.
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [[ -n $state && $state != Z ]]
}

# Waits up to SECONDS for process PID to end; true once it has.
ended_within() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    running "$pid" || return 0
    sleep 0.1
  done
  ! running "$pid"
}

# Ends daemon NAME (process PID), asked already to stop: waits for it, then sends SIGTERM and
# at last SIGKILL, and says so if it still runs.
await_end() {
  local name=$1 pid=$2
  ended_within "$pid" 10 && return 0
  kill -TERM "$pid" 2>/dev/null
  ended_within "$pid" 5 && return 0
  kill -KILL "$pid" 2>/dev/null
  ended_within "$pid" 5 && return 0
  echo "$name (process $pid) is still running" >&2
  return 1
}

stop_cluster() {
  local status=$?
  set +e
  local stopped=() failed=0 daemon
  # The processes are known before the shutdown: a daemon removes its PID file as it ends.
  declare -A pids=()
  for daemon in slurmctld slurmd; do
    [[ -s "$scratch/$daemon.pid" ]] && pids[$daemon]=$(cat "$scratch/$daemon.pid")
  done
  if ((${#pids[@]})); then
    scontrol shutdown >/dev/null 2>&1
    for daemon in slurmctld slurmd; do
      [[ -n ${pids[$daemon]:-} ]] || continue
      if await_end "$daemon" "${pids[$daemon]}"; then
        stopped+=("$daemon")
      else
        failed=1
      fi
    done
  fi
  if [[ -n "$started_munged" ]]; then
    kill -TERM "$started_munged" 2>/dev/null
    if await_end munged "$started_munged"; then
      stopped+=(munged)
    else
      failed=1
    fi
  fi
  if ((${#stopped[@]})); then
    local names="${stopped[*]}"
    echo "== cluster stopped: ${names// /, } ended"
  fi
  rm -rf "$scratch"
  if ((failed && status == 0)); then
    status=1
  fi
  exit "$status"
}
trap stop_cluster EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== munge"
if munge -n 2>/dev/null | unmunge >/dev/null 2>&1; then
  echo "munged is already running; using it"
else
  mkdir -p /run/munge /var/log/munge /var/lib/munge
  chown munge:munge /run/munge /var/log/munge /var/lib/munge
  runuser -u munge -- /usr/sbin/munged
  for _ in $(seq 50); do
    [[ -s /run/munge/munged.pid ]] && break
    sleep 0.1
  done
  started_munged=$(cat /run/munge/munged.pid)
  munge -n | unmunge | grep STATUS
fi

echo "== slurm: one node, $(hostname -s), configuration in $SLURM_CONF"
node=$(hostname -s)
port=$((20000 + RANDOM % 20000))  # a port of its own, so that another cluster here does not clash
mkdir -p "$scratch/state" "$scratch/spool" "$scratch/out"
cat >"$SLURM_CONF" <<CONF
ClusterName=demo
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CryptoType=crypto/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SchedulerParameters=batch_sched_delay=0
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=demo Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -i
slurmd
for _ in $(seq 100); do
  state=$(sinfo -h -n "$node" -o %t 2>/dev/null || true)
  [[ "$state" == idle ]] && break
  sleep 0.2
done
sinfo

echo "== sweep: segregation-batch $sweep, as a job array of $tasks tasks"
cat >"$scratch/sweep.sbatch" <<JOB
#!/usr/bin/env bash
#SBATCH --job-name=segregation-sweep
#SBATCH --array=0-$((tasks - 1))
#SBATCH --cpus-per-task=1
#SBATCH --output=$scratch/out/slurm-%A_%a.out
exec "$batch" $sweep --quiet --jobs "\$SLURM_CPUS_PER_TASK" \\
  --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" --out "$scratch/out/part.\$SLURM_ARRAY_TASK_ID.csv"
JOB
cat "$scratch/sweep.sbatch"
started=$EPOCHREALTIME
job=$(sbatch --parsable "$scratch/sweep.sbatch")
echo "submitted job $job"
shown=""
while [[ -n "$(squeue -h -j "$job" 2>/dev/null)" ]]; do
  tasks_now=$(squeue -h -j "$job" -o "%i %T" | sort | tr '\n' ' ')
  if [[ "$tasks_now" != "$shown" ]]; then
    echo "$tasks_now"
    shown=$tasks_now
  fi
  sleep 0.5
done
awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "job array done in %.1f s\n", b - a }'
scontrol show job "$job" | grep -oE "ArrayTaskId=[0-9]+|JobState=[A-Z]+|ExitCode=[0-9:]+" | paste - - - ||
  true

echo "== merge and check against one unsharded run"
parts=()
for ((k = 0; k < tasks; k++)); do
  parts+=("$scratch/out/part.$k.csv")
  echo "part.$k.csv: $(grep -cv '^#\|^agents,' "$scratch/out/part.$k.csv") records"
done
"$batch" merge --out "$scratch/merged.csv" "${parts[@]}"
"$batch" $sweep --out "$scratch/whole.csv"
if cmp "$scratch/merged.csv" "$scratch/whole.csv"; then
  echo "merged job array: $(grep -cv '^#\|^agents,' "$scratch/merged.csv") records, identical to the unsharded run"
else
  echo "the merged job array differs from the unsharded run" >&2
  exit 1
fi
