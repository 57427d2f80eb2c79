// Says plainly why the page did not start where a browser leaves it silent: opened as a file from
// disk, one of its files missing or refused, or the simulation failing to load. Until the page has
// started, its controls stay inert. (A classic script: browsers run it where they refuse modules.)
(function () {
  'use strict';
  const HowToServe = 'Serve the page\u2019s folder from a web server, for example with ' +
      '\u201cpython3 -m http.server --bind 127.0.0.1 8000\u201d in that folder, and open ' +
      'http://127.0.0.1:8000/ in the browser.';

  let first = null;  // what went wrong first, and what to do about it: the cause of what followed
  function Fail(what, advice = HowToServe) {
    first ??= { what, advice };
    const show = () => {
      const failure = document.getElementById('failure');
      const loading = document.getElementById('loading');
      if (!failure || !failure.hidden) {
        return;  // the first failure says it
      }
      failure.textContent = `The page could not start: ${first.what} ${first.advice}`;
      failure.hidden = false;
      loading?.remove();
      document.documentElement.classList.add('failed');
    };
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', show);
    } else {
      show();
    }
  }

  // The simulation is WebAssembly with 128-bit SIMD, which browsers have run since 2021 (Safari
  // since 16.4): a browser that takes this module, of one function that makes a vector, runs it.
  const SimdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                     0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  if (typeof WebAssembly !== 'object' || !WebAssembly.validate(SimdModule)) {
    Fail('this browser does not run WebAssembly with SIMD, which the simulation needs.',
         'Open it in a recent Chrome, Edge, Firefox or Safari (16.4 or newer).');
  }
  if (location.protocol === 'file:') {
    Fail('opened as a file from disk, it cannot run its scripts: browsers run them only when ' +
         'the page comes from a web server.');
  }
  // A script or a style sheet that could not be loaded (missing, or refused by the server).
  window.addEventListener('error', (event) => {
    const element = event.target;
    if (element instanceof HTMLScriptElement ||
        (element instanceof HTMLLinkElement && element.rel === 'stylesheet')) {
      const name = (element.src || element.href || '').split('/').pop();
      Fail(`its file ${name} (or a script it needs) could not be loaded.`);
    }
  }, true);
  window.segregationStartFailed = Fail;
})();
