// The page side of the kit's web backend, shared by the games' pages: the Module object the
// program's script starts from, the canvas's size on the page, the touch controls, the loading,
// message and ended states, and the frames' way to the screen. The backend (platform/web/*.cpp)
// calls kitLayout, kitPresent, kitMessage and kitEnded, gives the controls kitTouchKey, and
// counts frames and sound blocks played in kitStats; kitPictureScale is the picture's size for
// any screen.
'use strict';
(() => {
  const stage = document.querySelector('.stage');
  const canvas = stage.querySelector('canvas');
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  let started = false;  // the program runs: its files have arrived and its start has begun

  const loading = document.getElementById('loading');

  // The picture and the line of keys under it share the view; touch controls go around it.
  const hint = stage.querySelector('.keys') || document.createElement('p');
  const view = document.createElement('div');
  view.className = 'view';
  stage.insertBefore(view, canvas);
  view.append(canvas, hint);

  // Buttons under the picture for the kit's keys that a browser may keep for itself (F6 and F7
  // move its focus or turn on caret browsing, F11 and F12 are its own): each presses its key.
  const commands = document.createElement('span');
  commands.className = 'commands';
  for (const [label, key, title] of [['Calm', 117, 'Calm mode (F6)'],
                                     ['Vol −', 118, 'Quieter (F7)'],
                                     ['Vol +', 119, 'Louder (F8)'],
                                     ['Sound', 120, 'Sound off and on (F9)'],
                                     ['Full screen', 122, 'Full screen (F11)'],
                                     ['Screenshot', 123, 'Screenshot (F12)']]) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.title = title;
    button.dataset.key = key;
    button.addEventListener('mousedown', (event) => event.preventDefault());  // keeps the focus
    button.addEventListener('click', () => {
      if (!Module.kitTouchKey) return;
      Module.kitTouchKey(key, true);
      Module.kitTouchKey(key, false);
    });
    commands.append(button);
  }
  if (!hint.firstChild || hint.firstChild.nodeType !== Node.TEXT_NODE) hint.prepend('');
  hint.append(commands);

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

  // The height of the lines under the picture: the keys, and a notice of a save lost.
  function below() {
    let height = 0;
    for (const line of view.children)
      if (line !== canvas) height += line.getBoundingClientRect().height;
    return height;
  }

  // The picture's size for a room of roomW x roomH CSS pixels on a screen of ratio device pixels
  // to one: width and height in CSS pixels, device, the device pixels a picture pixel; scale, the
  // whole factor the canvas holds it enlarged by; smooth, whether the browser shrinks that. A
  // whole number of device pixels a picture pixel, the largest that fits, nearest-neighbour,
  // wherever one fits (a screen at 125 %: 1 or 2 device pixels, 0.8 or 1.6 CSS pixels, never an
  // uneven 1.25). Where none fits (a window a little under 1x), and on dense screens (2 device
  // pixels to one or more: phones, tablets) where the picture is larger than its room, the
  // canvas holds the picture enlarged by the whole factor just above the device pixels a pixel,
  // nearest-neighbour, and the browser shrinks that smoothly to whole device pixels, rounded
  // down: every line of the picture kept, edges as sharp as the screen allows. (A whole factor
  // there would leave a 640-pixel picture 213 CSS pixels wide on a phone of 390.)
  function pictureScale(w, h, roomW, roomH, ratio) {
    const fit = Math.min(roomW / w, roomH / h);
    const whole = Math.floor(fit * ratio + 1e-9);
    if (whole >= 1 && (fit >= 1 || ratio < 2))
      return {width: w * whole / ratio, height: h * whole / ratio, device: whole, scale: 1,
              smooth: false};
    const across = (n) => Math.floor(n * fit * ratio + 1e-6) / ratio;
    return {width: across(w), height: across(h), device: fit * ratio,
            scale: Math.max(1, Math.ceil(fit * ratio - 1e-9)), smooth: true};
  }

  // The picture as large as the view holds it, the line of keys under it.
  function layout() {
    const c = Module.kitCanvas;
    if (!c) return;
    const room = view.getBoundingClientRect();
    const fit = pictureScale(c.width, c.height, room.width,
                             room.height - below(),
                             window.devicePixelRatio || 1);
    rescale(c, fit.scale);
    canvas.style.width = fit.width + 'px';
    canvas.style.height = fit.height + 'px';
    canvas.style.imageRendering = fit.smooth ? 'auto' : 'pixelated';
  }

  // The canvas holding the picture enlarged by scale; the unscaled picture is kept in a canvas of
  // its own meanwhile (frames are put there, then drawn enlarged).
  function rescale(c, scale) {
    if (c.scale === scale) return;
    const picture = pictureOf(c);
    if (c.scale === 1) picture.drawImage(canvas, 0, 0);
    canvas.width = c.width * scale;
    canvas.height = c.height * scale;
    c.context.imageSmoothingEnabled = false;
    c.context.drawImage(picture.canvas, 0, 0, canvas.width, canvas.height);
    c.scale = scale;
  }

  function pictureOf(c) {
    if (!c.picture || c.picture.canvas.width !== c.width || c.picture.canvas.height !== c.height) {
      const own = document.createElement('canvas');
      own.width = c.width;
      own.height = c.height;
      c.picture = own.getContext('2d', {alpha: false});
    }
    return c.picture;
  }

  function show(frame) {
    const c = Module.kitCanvas;
    if (c.scale === 1) {
      c.context.putImageData(frame, 0, 0);
      return;
    }
    const picture = pictureOf(c);
    picture.putImageData(frame, 0, 0);
    c.context.drawImage(picture.canvas, 0, 0, canvas.width, canvas.height);
  }

  // Frames reach the screen at the display's pace: each present is queued and an animation frame
  // puts the oldest waiting one on the canvas. Two may wait, so a present that lands a little
  // early against the display's refresh is shown one refresh later instead of being replaced
  // unseen; a third replaces the oldest (counted as dropped). On a display of 120 Hz or more a
  // frame stays for the whole refreshes a game frame lasts (two at 120 Hz, two or three at
  // 144 Hz), so one that comes a little late does not leave the one before it a single refresh.
  // Refreshes beyond that with nothing new while frames come are counted as repeats. What the
  // queue adds to a key's way to the screen: the wait for the next animation frame (up to one
  // refresh), and one refresh more for a frame that came in the same refresh as the one before
  // it (it would otherwise never be seen) and for the frames behind it, until a refresh passes
  // with no new frame.
  const display = {waiting: [], spare: [], running: false, refreshMs: 0, lastRefresh: null,
                   every: 1, age: Infinity};
  const GAME_FRAME_MS = 1000 / 60;

  // The display's refresh, from the animation frames' times (a mean that follows changes, pauses
  // left out, a gap of refreshes the page missed taken as that many), and the refreshes a frame
  // stays for.
  function timeRefresh(now) {
    let since = now - display.lastRefresh;
    display.lastRefresh = now;
    if (!(since > 2 && since < 50)) return;
    if (display.refreshMs) since /= Math.max(1, Math.round(since / display.refreshMs));
    display.refreshMs += display.refreshMs ? (since - display.refreshMs) / 16 : since;
    display.every = Math.max(1, Math.floor(GAME_FRAME_MS / display.refreshMs + 0.1));
  }

  function paint(now) {
    const stats = Module.kitStats;
    timeRefresh(now);
    const due = ++display.age >= display.every;
    const frame = due && display.waiting.shift();
    if (frame) {
      show(frame);
      display.spare.push(frame);
      display.age = 0;
      stats.shown++;
    } else if (due && stats.frames > 0 && Module.kitExitCode === undefined) {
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

  // On-screen controls, shown where touch is the input (a coarse pointer, or from the first
  // touch on): the line of keys' data-touch is "L,R[,U,D] / Fire=K More=K / Other=K ... /
  // Quit=K": the direction pad's keys, the fire button and those beside it, the other keys
  // (virtual key numbers), then the key that ends the game, in the corner far from Fire. Each is
  // its key, pressed while a finger is on it; a finger sliding off lets go. The pad's keys follow
  // the finger's direction from its centre (diagonals press two). The quit key is pressed only
  // once a finger has held it for QUIT_HOLD_MS, while its fill grows; a finger lifted or slid off
  // before that presses nothing. A tap on the picture is Enter (it starts a game). A key is let go
  // no sooner than two frames after it went down (or KEY_LEAST_MS, for a game that draws none
  // meanwhile): a game that asks once a frame whether a key is down sees every touch, however
  // quick, or however late a busy page's frame comes.
  const controls = {pad: null, buttons: null, fingers: new Map(), held: new Map(),
                    down: new Map()};
  const QUIT_HOLD_MS = 1000;
  const KEY_LEAST_MS = 250;

  function makeButton(label, key, kind) {
    const button = document.createElement('div');
    button.className = 'control ' + kind;
    button.textContent = label;
    button.dataset.key = key;
    return button;
  }

  function makeControls(spec) {
    const [padKeys = '', near = '', other = '', far = ''] = spec.split('/');
    const pad = document.createElement('div');
    const keys = padKeys.split(',').map(Number).filter((k) => k > 0);
    pad.className = 'pad' + (keys.length > 2 ? '' : ' across');
    ['left', 'right', 'up', 'down'].forEach((side, i) => {
      if (!keys[i]) return;
      const arrow = document.createElement('span');
      arrow.className = side;
      arrow.dataset.key = keys[i];
      pad.append(arrow);
    });
    pad.dataset.keys = keys.join(',');
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const row = (items, kind) => {
      const line = document.createElement('div');
      line.className = 'row ' + kind;
      for (const item of items.trim().split(/\s+/).filter(Boolean)) {
        const [label, key] = item.split('=');
        const fire = kind === 'near' && !line.firstChild;
        line.append(makeButton(label, +key, fire ? 'fire' : 'small'));
      }
      return line;
    };
    buttons.append(row(other, 'other'), row(near, 'near'));
    const corner = makeCorner(row(far, 'far'));
    canvas.dataset.key = 13;
    for (const part of [pad, buttons, corner, canvas]) {
      part.addEventListener('pointerdown', fingerDown);
      part.addEventListener('pointermove', fingerMoved);
      part.addEventListener('pointerup', fingerGone);
      part.addEventListener('pointercancel', fingerGone);
      part.addEventListener('lostpointercapture', fingerGone);
      if (part !== canvas) stage.append(part);
    }
    controls.pad = pad;
    controls.buttons = buttons;
  }

  // The keys a finger at (x, y) presses on what it first touched.
  function keysUnder(control, x, y) {
    const r = control.getBoundingClientRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return [];
    if (!control.classList.contains('pad')) return [+control.dataset.key];
    const [left, right, up, down] = control.dataset.keys.split(',').map(Number);
    const dx = (x - (r.left + r.right) / 2) / (r.width / 2);
    const dy = (y - (r.top + r.bottom) / 2) / (r.height / 2);
    if (!up) return Math.abs(dx) < 0.1 ? [] : [dx < 0 ? left : right];
    const from = Math.hypot(dx, dy);
    if (from < 0.2) return [];
    // Within 67.5 degrees of a direction presses it: straight on one key, diagonally two.
    const near = Math.sin(Math.PI / 8);
    return [[left, -dx], [right, dx], [up, -dy], [down, dy]]
        .filter(([, along]) => along / from > near).map(([key]) => key);
  }

  function hold(key, more) {
    const count = (controls.held.get(key) || 0) + more;
    controls.held.set(key, count);
    if ((count === 1 && more > 0) || count === 0) {
      for (const shown of stage.querySelectorAll('[data-key="' + key + '"]'))
        shown.classList.toggle('held', count > 0);
    }
    if (count === 1 && more > 0 && !controls.down.has(key)) {
      controls.down.set(key, {frame: Module.kitStats.frames, at: performance.now()});
      if (Module.kitTouchKey) Module.kitTouchKey(key, true);
    }
    if (count === 0) letGo(key);
  }

  function letGo(key) {
    const down = controls.down.get(key);
    if (!down || controls.held.get(key) > 0) return;  // gone, or held again meanwhile
    if (Module.kitStats.frames < down.frame + 2 && performance.now() - down.at < KEY_LEAST_MS &&
        Module.kitExitCode === undefined) {
      setTimeout(() => letGo(key), 8);
      return;
    }
    controls.down.delete(key);
    if (Module.kitTouchKey) Module.kitTouchKey(key, false);
  }

  function fingerAt(finger, x, y) {
    let now = finger.gone ? [] : keysUnder(finger.control, x, y);
    if (finger.control.classList.contains('quit')) now = charge(finger, now);
    for (const key of finger.keys) if (!now.includes(key)) hold(key, -1);
    for (const key of now) if (!finger.keys.includes(key)) hold(key, +1);
    finger.keys = now;
  }

  // The quit key for a finger on it (keys: what keysUnder gives): none until the finger has held
  // it for QUIT_HOLD_MS, then the key until the finger goes.
  function charge(finger, keys) {
    const control = finger.control;
    if (!keys.length) {
      clearTimeout(finger.timer);
      finger.timer = null;
      finger.charged = false;
      control.classList.remove('charging');
      return [];
    }
    if (finger.charged) return keys;
    if (!finger.timer) {
      control.classList.add('charging');
      finger.timer = setTimeout(() => {
        finger.timer = null;
        finger.charged = true;
        fingerAt(finger, finger.x, finger.y);
      }, QUIT_HOLD_MS);
    }
    return [];
  }

  function fingerDown(event) {
    const control = event.currentTarget === canvas ? canvas :
                    event.target.closest('.control[data-key], .pad');
    if (!control || controls.fingers.has(event.pointerId)) return;
    if (control === canvas && !stage.classList.contains('touch')) return;
    event.preventDefault();
    control.setPointerCapture(event.pointerId);
    const finger = {control: control, keys: []};
    controls.fingers.set(event.pointerId, finger);
    fingerMoved(event);
  }

  function fingerMoved(event) {
    const finger = controls.fingers.get(event.pointerId);
    if (!finger) return;
    finger.x = event.clientX;
    finger.y = event.clientY;
    fingerAt(finger, finger.x, finger.y);
  }

  function fingerGone(event) {
    const finger = controls.fingers.get(event.pointerId);
    if (!finger) return;
    controls.fingers.delete(event.pointerId);
    finger.gone = true;
    fingerAt(finger, finger.x, finger.y);
  }

  // The top of a touch screen: the quit key at one end, a full-screen button at the other (where
  // the browser has one; on its side where it can lock that), and, held upright, the advice to
  // turn the phone.
  function makeCorner(quits) {
    const corner = document.createElement('div');
    corner.className = 'corner';
    for (const quit of quits.children) quit.classList.add('quit');
    const turn = document.createElement('p');
    turn.className = 'turn';
    turn.textContent = 'turn the phone for a bigger picture';
    corner.append(quits, turn);
    if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
      const full = makeButton('Full screen', '', 'small screen');
      delete full.dataset.key;
      full.setAttribute('role', 'button');
      full.addEventListener('click', toggleFullScreen);
      corner.append(full);
    }
    return corner;
  }

  // Failures (a browser that refuses either) are no matter: the page goes on as it is.
  function toggleFullScreen() {
    const quietly = () => {};
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(quietly);
      return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(() => {
      if (screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape');
    }).catch(quietly);
  }

  // The line under the picture names what the player last used: touch controls or keys.
  // (Its text, before the buttons; touch screens have the buttons' keys among the controls.)
  function showKeys(touch) {
    const line = hint.firstChild;
    if (!hint.dataset.keys) hint.dataset.keys = line.nodeValue;
    const text = touch ? hint.dataset.touchKeys : hint.dataset.keys;
    if (text && line.nodeValue !== text) {
      line.nodeValue = text;
      layout();
    }
  }

  function useTouch() {
    showKeys(true);
    if (stage.classList.contains('touch')) return;
    stage.classList.add('touch');
    if (!controls.pad) makeControls(hint.dataset.touch || '');
    layout();
  }

  // A save that the browser would not keep: said once, under the picture, as long as the page
  // stays.
  function showSaveLost() {
    const line = document.createElement('p');
    line.className = 'notice';
    line.setAttribute('role', 'alert');
    line.textContent = 'This browser did not keep the game\'s save: its storage for this site ' +
        'is full or blocked, so what was saved is gone once this page closes.';
    view.append(line);
    layout();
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
    // What the program prints (a watched replay's line of what it proved) is also kept, the
    // last few lines, in kitPrinted.
    kitPrinted: [],
    print: (text) => {
      console.log(text);
      Module.kitPrinted.push(text);
      Module.kitPrinted.splice(0, Module.kitPrinted.length - 20);
    },
    printErr: (text) => console.error(text),
    setStatus: showLoading,
    preRun: [].concat(window.Module && window.Module.preRun || [], () => { started = true; }),
    kitLayout: layout,
    kitPictureScale: pictureScale,
    kitPresent: present,
    kitMessage: (text) => { Module.kitLastMessage = text; },
    kitSaveLost: showSaveLost,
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

  // A page shown again from the browser's back/forward cache: one whose game had ended starts it
  // afresh, as "Play again" does; one still running goes on as after being hidden. (A page that
  // watched a replay starts its own game: kit-replays.js sets kitRestart.)
  const restart = () => (Module.kitRestart || (() => location.reload()))();
  function restored(event) {
    if (event.persisted && Module.kitExitCode !== undefined) restart();
  }

  ended.querySelector('button').addEventListener('click', restart);
  window.addEventListener('pageshow', restored);
  window.addEventListener('resize', layout);
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)');
  if (coarse && coarse.matches) useTouch();
  window.addEventListener('touchstart', useTouch, {capture: true, passive: true});
  window.addEventListener('keydown', () => showKeys(false), {capture: true, passive: true});
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') useTouch();
  }, true);
  stage.addEventListener('contextmenu', (event) => {
    if (stage.classList.contains('touch')) event.preventDefault();
  });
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
