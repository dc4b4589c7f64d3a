// The page around the program: the canvas and its scale, the #status
// element, the buttons, the browser's keys, and the yields of the
// program's loop to the browser. It runs ahead of the compiled program in
// ripple.js; the program calls the functions of RipplePage.
var RipplePage = (function () {
  'use strict';
  const kWidth = 640;
  const kHeight = 480;
  const kLargestScale = 16;
  const kStates = ['drawing', 'waiting', 'ended'];
  const kShift = 1;
  const kCtrl = 2;
  const kAlt = 4;
  const kCapsLock = 8;
  const kNumLock = 16;

  const keyEvents = [];  // keydowns the program has not taken yet
  let resumeOnKey = null;  // the program's way back, while it waits for a key
  let running = false;
  let captures = 0;
  let parameters = {keys: null, scale: null, pace: null};
  let canvas, context, picture, status, stage, notice, failure;

  function element(id) {
    return document.getElementById(id);
  }

  // The page's parameters: ?keys=SCRIPT types a key script as the keyboard,
  // ?scale=N fixes the scale, ?pace=N draws N columns a second (the
  // program checks it, as it checks the script). Each parameter is read
  // here, once.
  function readParameters(search) {
    const query = new URLSearchParams(search);
    return {
      keys: query.get('keys'),
      scale: readScale(query.get('scale')),
      pace: query.get('pace'),
    };
  }

  function readScale(text) {
    if (text === null) return null;
    const scale = /^[0-9]{1,2}$/.test(text) ? Number(text) : 0;
    if (scale >= 1 && scale <= kLargestScale) return scale;
    console.warn('ripple: ?scale takes a whole number from 1 to ' + kLargestScale +
                 ', not "' + text + '"; the picture is fitted to the page');
    return null;
  }

  // The canvas is sized in device pixels, so that a whole scale stays whole
  // on a screen whose pixels are smaller than the page's.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    let width;
    if (parameters.scale !== null) {
      width = kWidth * parameters.scale;
    } else {
      const room = stage.getBoundingClientRect();
      width = Module._ripple_fit_width(Math.floor(room.width * ratio),
                                       Math.floor(room.height * ratio));
    }
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = width * kHeight / kWidth / ratio + 'px';
  }

  function modifierBits(event) {
    // AltGr types characters; browsers that report it as Ctrl+Alt say so.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    let bits = 0;
    if (event.shiftKey) bits |= kShift;
    if (event.ctrlKey && !altGraph) bits |= kCtrl;
    if (event.altKey && !altGraph) bits |= kAlt;
    if (event.getModifierState && event.getModifierState('CapsLock')) bits |= kCapsLock;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= kNumLock;
    return bits;
  }

  function type(code, key, modifiers) {
    keyEvents.push({code: code, key: key, modifiers: modifiers});
    if (resumeOnKey !== null) {
      const resume = resumeOnKey;
      resumeOnKey = null;
      requestAnimationFrame(resume);
    }
  }

  // Keys the browser keeps for itself: reloading, its own fullscreen, its
  // tools, moving between the buttons, and every shortcut with Ctrl or the
  // command key. They reach the program all the same.
  function browserKeeps(event) {
    return event.ctrlKey || event.metaKey || ['F5', 'F11', 'F12', 'Tab'].includes(event.code);
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    // A held key repeats into the program, not into these.
    if (!event.repeat) {
      if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        toggleFullscreen();
      }
      if (event.code === 'PrintScreen' && !event.ctrlKey) capture();
    }
    if (!running) return;
    if (!event.metaKey) type(event.code, event.key, modifierBits(event));
    if (!browserKeeps(event)) event.preventDefault();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch((why) => {
        console.warn('ripple: no fullscreen here: ' + why.message);
      });
    }
  }

  // The PNG of the canvas, which holds exactly the colours shown.
  function capture() {
    canvas.toBlob((blob) => {
      if (blob === null) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      captures += 1;
      link.download = 'ripple-' + String(captures).padStart(4, '0') + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }

  function setRunning(on) {
    running = on;
    element('key-a').disabled = !on || parameters.keys !== null;
    element('key-esc').disabled = !on || parameters.keys !== null;
    notice.hidden = on;
  }

  function run() {
    keyEvents.length = 0;
    failure.textContent = '';
    setRunning(true);
    Module.ccall('ripple_run', 'number', ['string', 'string'], [parameters.keys, parameters.pace],
                 {async: true})
        .then(() => {
          setRunning(false);
          element('restart').focus();
        });
  }

  function start() {
    performance.mark('ripple-ready');
    canvas = element('screen');
    context = canvas.getContext('2d', {alpha: false});
    picture = context.createImageData(kWidth, kHeight);
    status = element('status');
    stage = element('stage');
    notice = element('ended');
    failure = element('failure');
    parameters = readParameters(location.search);
    fit();
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', () => {
      element('fullscreen').setAttribute('aria-pressed', String(document.fullscreenElement !== null));
      fit();
    });
    document.addEventListener('keydown', onKeyDown);
    element('key-a').addEventListener('click', () => type('KeyA', 'a', 0));
    element('key-esc').addEventListener('click', () => type('Escape', 'Escape', 0));
    element('fullscreen').addEventListener('click', toggleFullscreen);
    element('capture').addEventListener('click', capture);
    element('restart').addEventListener('click', run);
    run();
  }

  return {
    start: start,

    showPicture: function (rgba) {
      picture.data.set(rgba);
      context.putImageData(picture, 0, 0);
    },

    showBorder: function (red, green, blue) {
      document.body.style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
    },

    showStatus: function (state, imagesEnded, caption) {
      // For the benchmarks: how long the page took to its first image.
      if (imagesEnded === 1 && status.dataset.images === '0') {
        performance.mark('ripple-first-image');
      }
      status.dataset.state = kStates[state];
      status.dataset.images = String(imagesEnded);
      // Only a new text is announced by a screen reader.
      if (status.textContent !== caption) status.textContent = caption;
    },

    showFailure: function (message) {
      failure.textContent = message;
    },

    takeKeyEvent: function () {
      return keyEvents.length > 0 ? keyEvents.shift() : null;
    },

    // The program's yields: it carries on in the browser's next frame, so
    // it never draws more than one slice per display refresh.
    nextRefresh: function () {
      return new Promise((resume) => requestAnimationFrame(() => resume()));
    },

    nextKeyEvent: function () {
      return new Promise((resume) => {
        if (keyEvents.length > 0) {
          requestAnimationFrame(() => resume());
        } else {
          resumeOnKey = () => resume();
        }
      });
    },
  };
})();

Module['onRuntimeInitialized'] = RipplePage.start;
// A browser that cannot run the program says so where the picture would be.
Module['onAbort'] = function (what) {
  const failure = document.getElementById('failure');
  if (failure) failure.textContent = 'Le programme n\'a pas pu démarrer : ' + what;
};
