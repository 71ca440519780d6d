// Replays in a game's page (the kit keeps the last game's replay at each game's end; kit/replay.h).
// Sharing: once a game's replay is kept, a "Copy replay link" button under the picture (in the
// panel that says the program has ended, once it has) copies a link to this page whose fragment
// holds the replay: #replay=DATA, DATA the file compressed (deflate-raw) in base64url, or
// #replay=raw.DATA, the file itself, where the browser has no CompressionStream. A link the
// clipboard refuses is shown in a field to copy by hand.
// Watching: a page opened with such a fragment decodes it (Module.kitWatch, which main_web.cpp
// awaits) and its program plays the replay instead of a player; a replay that ends, or that the
// watcher leaves with Escape, brings the page back without the fragment, to its own game. A link
// that does not decode stops the program with a note on the page, as the kit's notes on a replay
// it cannot play do. A replay file dropped on the page, or opened with "Open replay", is watched
// the same way: the page goes to its link (with the file's name, &name=...).
'use strict';
(() => {
  const Module = window.Module;
  const stage = document.querySelector('.stage');
  const view = stage.querySelector('.view');
  const hint = view.querySelector('.keys');
  const extension = stage.dataset.replay || 'replay';  // of this game's replay files
  const MAX_BYTES = 1 << 20;  // no replay is as large: hours of play take a few hundred KB
  const page = location.href.split('#')[0];  // this page without its fragment

  // --- links ---

  function toBase64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
    return Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
  }

  // bytes through a compression or decompression stream, refused past MAX_BYTES.
  async function through(bytes, transform) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_BYTES) {
        reader.cancel().catch(() => {});
        throw new RangeError('larger than any replay');
      }
      parts.push(value);
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  async function linkFor(bytes, name) {
    let data = null;
    try {
      if (typeof CompressionStream === 'function')
        data = toBase64url(await through(bytes, new CompressionStream('deflate-raw')));
    } catch (e) {
      console.warn('the replay is not compressed: ' + e);
    }
    if (data === null) data = 'raw.' + toBase64url(bytes);
    return page + '#replay=' + data + (name ? '&name=' + encodeURIComponent(name) : '');
  }

  // A file name the page's file system can hold, from a dropped file's: else shared.EXT.
  function safeName(name) {
    const base = String(name || '').split(/[\\/]/).pop().replace(/[^\w.\- ]/g, '_').slice(-80);
    return /^\w[\w.\- ]*$/.test(base) ? base : 'shared.' + extension;
  }

  // What a fragment's replay=... holds: {name, bytes}, or {error} in words for the page.
  async function decode(data, name) {
    const cannot = document.title + ' cannot play the replay in this link: ';
    const raw = data.startsWith('raw.');
    const bytes = fromBase64url(raw ? data.slice(4) : data);
    if (!bytes) return {error: cannot + 'it is damaged (its text is not base64url)'};
    if (raw) {
      if (bytes.length > MAX_BYTES) return {error: cannot + 'it is larger than any replay'};
      return {name: safeName(name), bytes: bytes};
    }
    let inflate;
    try {
      inflate = new DecompressionStream('deflate-raw');
    } catch (e) {
      return {error: cannot + 'this browser cannot decompress it (it has no deflate-raw ' +
                     'DecompressionStream)'};
    }
    try {
      return {name: safeName(name), bytes: await through(bytes, inflate)};
    } catch (e) {
      return {error: cannot + (e instanceof RangeError ? 'it is larger than any replay'
                                                       : 'it is damaged (it does not decompress)')};
    }
  }

  const fields = new URLSearchParams(location.hash.slice(1));
  const watching = fields.has('replay');
  const leave = () => location.replace(page);
  // A replay link typed or pasted over this page's address, or Back to the page's own entry from
  // one: only the fragment changes, so the page loads again to play what it now names.
  window.addEventListener('hashchange', () => {
    if (watching || new URLSearchParams(location.hash.slice(1)).has('replay')) location.reload();
  });

  // --- watching ---

  if (watching) {
    Module.kitWatch = decode(fields.get('replay'), fields.get('name'));
    Module.kitWatching = true;
    hint.dataset.keys = 'Watching a replay: Space pauses, → held runs it fast, Esc leaves';
    hint.dataset.touchKeys = 'Watching a replay: hold Esc / Quit to leave';
    if (hint.firstChild) hint.firstChild.nodeValue = hint.dataset.keys;
    // Its end (or Escape) goes back to the page's own game; a replay that could not play keeps
    // its note, and the page's button goes to the game from there.
    const ended = Module.kitEnded;
    Module.kitEnded = (code) => {
      if (code !== 0) {
        ended(code);
        const button = document.querySelector('#ended button');
        if (button) button.textContent = 'Play ' + document.title;
        return;
      }
      Module.kitExitCode = code;
      leave();
    };
    Module.kitRestart = leave;
  }

  // --- sharing ---

  const share = document.createElement('div');
  share.className = 'share';
  share.hidden = true;
  const copy = document.createElement('button');
  copy.type = 'button';
  copy.textContent = 'Copy replay link';
  copy.title = 'Copy a link that plays the last game\'s replay';
  const said = document.createElement('span');
  said.className = 'said';
  said.setAttribute('role', 'status');
  const field = document.createElement('input');
  field.className = 'link';
  field.readOnly = true;
  field.hidden = true;
  field.setAttribute('aria-label', 'The replay\'s link');
  share.append(copy, said, field);
  view.append(share);

  const kept = {link: null, making: null};  // the last game's link, and its making

  function say(text, link) {
    said.textContent = text;
    field.hidden = !link;
    field.value = link || '';
    if (Module.kitLayout) Module.kitLayout();
  }

  // Once the program has ended, the page's panel saying so lies over the picture's lower part,
  // where the button was: the button goes into the panel, beside "Play again".
  function placeShare() {
    const panel = document.getElementById('ended');
    if (Module.kitExitCode === undefined || share.hidden || !panel || share.parentNode === panel)
      return;
    panel.append(share);
    if (Module.kitLayout) Module.kitLayout();
  }

  // The last game's link, once made (a promise; null before any game's end).
  Module.kitReplayLink = () => kept.making;

  Module.kitReplayKept = (bytes) => {
    const making = kept.making = linkFor(bytes).then((link) => {
      if (kept.making === making) kept.link = link;
      return link;
    });
    kept.link = null;
    share.hidden = false;
    say('');
    placeShare();
  };

  const ending = Module.kitEnded;
  Module.kitEnded = (code) => {
    ending(code);
    placeShare();
  };

  // Written at once when the link is ready, within the click: some browsers allow the clipboard
  // only there. A page that is not secure has no navigator.clipboard: refused as well.
  function write(link) {
    let writing;
    try {
      writing = navigator.clipboard.writeText(link);
    } catch (e) {
      writing = Promise.reject(e);
    }
    writing.then(() => say('Copied: the link plays this game\'s replay in a browser.'), (e) => {
      say('The browser did not copy the link (' + (e && e.name || 'refused') + '); here it is ' +
          'to copy:', link);
      field.focus();
      field.select();
    });
  }

  function copyLink() {
    if (kept.link) write(kept.link);
    else if (kept.making) kept.making.then(write);
  }

  copy.addEventListener('mousedown', (event) => event.preventDefault());  // the game keeps the keys
  copy.addEventListener('click', copyLink);

  // The game takes every key from the window; while a control here has the focus, its keys are
  // the control's. Tab reaches the button from the game (which keeps Tab from the page), Escape
  // hands the keys back to the game.
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (share.contains(document.activeElement)) {
        event.stopImmediatePropagation();
        if (type === 'keydown' && event.key === 'Escape') document.activeElement.blur();
      } else if (type === 'keydown' && event.key === 'Tab' && !share.hidden &&
                 Module.kitExitCode === undefined) {
        event.stopImmediatePropagation();
        event.preventDefault();
        copy.focus();
      }
    }, true);
  }

  // --- replay files ---

  function notice(text) {
    const line = document.createElement('p');
    line.className = 'notice';
    line.setAttribute('role', 'alert');
    line.textContent = text;
    view.insertBefore(line, share.parentNode === view ? share : null);
    if (Module.kitLayout) Module.kitLayout();
  }

  async function openFile(file) {
    if (file.size > MAX_BYTES) {
      notice(file.name + ' is larger than any replay: it was not opened.');
      return;
    }
    const link = await linkFor(new Uint8Array(await file.arrayBuffer()), file.name);
    history.pushState(null, '', link);
    location.reload();
  }

  const carriesFiles = (event) =>
      event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
  window.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  const picker = document.createElement('input');
  picker.type = 'file';
  picker.accept = '.' + extension;
  picker.hidden = true;
  picker.addEventListener('change', () => {
    if (picker.files.length) openFile(picker.files[0]);
  });
  const open = document.createElement('button');
  open.type = 'button';
  open.textContent = 'Open replay';
  open.title = 'Watch a replay file (.' + extension + '), or drop one on the page';
  open.addEventListener('mousedown', (event) => event.preventDefault());
  open.addEventListener('click', () => picker.click());
  const commands = hint.querySelector('.commands');
  if (commands) commands.append(open, picker);
})();
