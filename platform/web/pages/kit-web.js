// The page side of the kit's web backend, shared by the games' pages: the Module object the
// program's script starts from, the canvas's size on the page, and the loading, message and
// ended states. The backend (platform/web/*.cpp) calls kitLayout, kitMessage and kitEnded, and
// counts frames and sound blocks played in kitStats.
'use strict';
(() => {
  const stage = document.querySelector('.stage');
  const canvas = stage.querySelector('canvas');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  let started = false;  // the program runs: its files have arrived and its start has begun

  function showStatus(text) {
    status.textContent = text;
    status.parentElement.hidden = !text;
  }

  // The largest whole factor, in the screen's own pixels, at which the frame fits the stage;
  // a stage smaller than the frame shows it shrunk to fit.
  function layout() {
    const w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    const ratio = window.devicePixelRatio || 1;
    const room = stage.getBoundingClientRect();
    const fit = Math.min(room.width * ratio / w, room.height * ratio / h);
    const factor = fit >= 1 ? Math.floor(fit) : fit;
    canvas.style.width = (w * factor / ratio) + 'px';
    canvas.style.height = (h * factor / ratio) + 'px';
    canvas.style.imageRendering = fit >= 1 ? 'pixelated' : 'auto';
  }

  function showEnded(text, message) {
    showStatus('');
    ended.querySelector('.what').textContent = text;
    if (message) {
      const line = ended.querySelector('.message');
      line.textContent = message;
      line.hidden = false;
    }
    ended.hidden = false;
    ended.querySelector('button').focus();
  }

  // Anything the page was told before (a test's hooks) is kept.
  const Module = window.Module = Object.assign(window.Module || {}, {
    canvas: canvas,
    kitStats: {frames: 0, firstFrameMs: null, soundBlocks: 0},
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: (text) => showStatus(text.replace(/\(\d+\/\d+\)$/, '').trim()),
    preRun: [].concat(window.Module && window.Module.preRun || [], () => { started = true; }),
    kitLayout: layout,
    kitMessage: (text) => { Module.kitLastMessage = text; },
    kitEnded: (code) => {
      Module.kitExitCode = code;
      showEnded(document.title + (code === 0 ? ' has ended.' : ' has stopped.'),
                Module.kitLastMessage);
    },
    onAbort: (what) => {
      Module.kitExitCode = -1;
      showEnded(document.title + ' has stopped unexpectedly.', String(what || ''));
    },
  });

  ended.querySelector('button').addEventListener('click', () => location.reload());
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // The program's end leaves its last wait as this exception (thrown in a timer or a promise's
  // continuation): expected, not an error.
  const ending = (event, thrown) => {
    if (!thrown || thrown.name !== 'ExitStatus') return false;
    event.preventDefault();
    return true;
  };
  window.addEventListener('unhandledrejection', (event) => ending(event, event.reason));
  window.addEventListener('error', (event) => {
    if (ending(event, event.error)) return;
    // A download that fails, or a script error before the game has begun, ends the start here.
    if (!started && Module.kitExitCode === undefined)
      showEnded(document.title + ' could not start.', event.message || 'a file did not load');
  });
  showStatus('Loading…');
})();
