// Makes the site's pages work with no network. A game's page registers the game's service worker
// (GAME/sw.js, which caches its files) and the index's (sw.js, for its "Both games" link) once the
// program has started, when its files have all arrived, so that the worker's first filling of its
// cache finds them in the browser's cache instead of downloading them a second time. The index
// registers its own worker as it loads.
'use strict';
(() => {
  if (!('serviceWorker' in navigator)) return;
  const register = (script) => {
    navigator.serviceWorker.register(script).catch((error) => {
      console.log('The page will not open offline: ' + error.message);
    });
  };
  if (!document.querySelector('.stage')) {
    register('sw.js');
    return;
  }
  const Module = window.Module = window.Module || {};
  Module.postRun = [].concat(Module.postRun || [], () => {
    register('sw.js');
    register('../sw.js');
  });
})();
