"""The example notebook runs from start to end in Debian's Python kernel and draws its figures."""

import os

import nbclient
import nbformat


def test_the_example_notebook_runs_and_draws_its_figures(tmp_path):
    notebook = nbformat.read(os.environ["SEGREGATION_NOTEBOOK"], as_version=4)
    client = nbclient.NotebookClient(notebook, timeout=300, kernel_name="python3",
                                     resources={"metadata": {"path": str(tmp_path)}})
    client.execute()  # raises at the first cell that fails
    outputs = [output for cell in notebook.cells if cell.cell_type == "code"
               for output in cell.outputs]
    assert not [output for output in outputs if output.output_type == "error"]
    figures = [output for output in outputs if "image/png" in output.get("data", {})]
    assert len(figures) == 3  # like share against threshold, the grid at start and end, counts
    printed = "".join(output.get("text", "") for output in outputs)
    assert "segregation-batch 1.0 records" in printed and "--seed 1" in printed
    assert "stopped by itself: True" in printed
