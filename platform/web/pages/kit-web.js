// The page side of the kit's web backend, shared by the games' pages: the Module object the
// program's script starts from, the canvas's size on the page, and the loading, message and
// ended states, and the frames' way to the screen. The backend (platform/web/*.cpp) calls
// kitLayout, kitPresent, kitMessage and kitEnded, and counts frames and sound blocks played in
// kitStats.
'use strict';
(() => {
  const stage = document.querySelector('.stage');
  const canvas = stage.querySelector('canvas');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  let started = false;  // the program runs: its files have arrived and its start has begun

  const loading = document.getElementById('loading');

  function showStatus(text) {
    status.textContent = text;
    status.parentElement.hidden = !text;
    loading.hidden = true;
  }

  // The download's "... (loaded/total)", in bytes, as a bar and a count.
  function showLoading(text) {
    const parts = /^(.*?)\s*\((\d+)\/(\d+)\)$/.exec(text);
    if (!parts || !(+parts[3] > 0)) {
      showStatus(text.trim());
      return;
    }
    const loaded = +parts[2], total = +parts[3];
    const mb = (bytes) => (bytes / 1048576).toFixed(1);
    showStatus(parts[1].replace(/\.\.\.$/, '…') + ' ' + mb(loaded) + ' of ' + mb(total) + ' MB');
    loading.max = total;
    loading.value = loaded;
    loading.hidden = false;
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

  // Frames reach the screen at the display's pace: each present is queued and each animation
  // frame puts the oldest waiting one on the canvas. Two may wait, so a present that lands a little
  // early against the display's refresh is shown one refresh later instead of being replaced
  // unseen; a third replaces the oldest (counted as dropped). Refreshes with nothing new while
  // frames come are counted as repeats.
  const display = {waiting: [], spare: [], running: false};

  function paint() {
    const stats = Module.kitStats;
    const frame = display.waiting.shift();
    if (frame) {
      Module.kitCanvas.context.putImageData(frame, 0, 0);
      display.spare.push(frame);
      stats.shown++;
    } else if (stats.frames > 0 && Module.kitExitCode === undefined) {
      stats.repeats++;
    }
    if (Module.kitExitCode === undefined || display.waiting.length) requestAnimationFrame(paint);
    else display.running = false;
  }

  function present(pixels, w, h) {
    const c = Module.kitCanvas;
    if (!c) return;
    let frame = display.spare.pop();
    if (!frame || frame.width !== w || frame.height !== h) frame = c.context.createImageData(w, h);
    frame.data.set(pixels);
    display.waiting.push(frame);
    if (display.waiting.length > 2) {
      display.spare.push(display.waiting.shift());
      Module.kitStats.dropped++;
    }
    if (!display.running) {
      display.running = true;
      requestAnimationFrame(paint);
    }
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
    kitStats: {frames: 0, firstFrameMs: null, soundBlocks: 0, soundShort: 0, shown: 0, dropped: 0,
               repeats: 0},
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: showLoading,
    preRun: [].concat(window.Module && window.Module.preRun || [], () => { started = true; }),
    kitLayout: layout,
    kitPresent: present,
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
