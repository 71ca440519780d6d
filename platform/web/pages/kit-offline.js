// Makes a game's page work with no network: registers the game's service worker (GAME/sw.js,
// which caches its files) once the program has started, when its files have all arrived, so that
// the worker's first filling of its cache finds them in the browser's cache instead of
// downloading them a second time.
'use strict';
(() => {
  if (!('serviceWorker' in navigator)) return;
  const register = () => {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.log('The game will not start offline: ' + error.message);
    });
  };
  const Module = window.Module = window.Module || {};
  Module.postRun = [].concat(Module.postRun || [], register);
})();
