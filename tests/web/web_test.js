// The browser build in a real browser (the system's Chromium, headless, WebGL 2 on its software
// rasteriser) against the page served on 127.0.0.1: the page loads without a console error and
// shows the level's start screen in the game's colours, a touch drag steers the swarm, a scripted
// touch timeline plays level 1 to its win card, and the level number survives a reload.
//
//   node tests/web/web_test.js [--dir build/web] [--chromium /usr/bin/chromium] [--keep FOLDER]
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
const opt = (name, def) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : def);
const siteDir = path.resolve(opt('--dir', path.join(root, 'build', 'web')));
const chromium = opt('--chromium', '/usr/bin/chromium');
const keep = opt('--keep', '');

// The picture the page is opened at: the game's own portrait size, one CSS pixel per pixel.
const W = 540, H = 960;
// Level 1 with seed 1: START, then the swarm steered to the left lane, which clears the run at
// any frame rate (the middle and right lanes lose it). Times are game seconds; positions are
// picture pixels from the bottom left.
const LEVEL1 = {events: [
  {t: 3.0, tap: [270, 190]},
  {t: 4.0, drag: {from: [270, 400], to: [90, 400], duration: 0.6}},
]};

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
  return ok;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// A PNG's pixels as RGBA (8-bit RGB or RGBA, not interlaced: what the browser writes).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9];
      if (data[8] !== 8 || (type !== 2 && type !== 6) || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const px = Buffer.alloc(stride * height), out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? px[y * stride + i - bpp] : 0, b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? px[(y - 1) * stride + i - bpp] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      px[y * stride + i] = v & 255;
    }
  }
  for (let i = 0, j = 0; i < width * height; i++, j += bpp) {
    out[i * 4] = px[j]; out[i * 4 + 1] = px[j + 1]; out[i * 4 + 2] = px[j + 2]; out[i * 4 + 3] = bpp === 4 ? px[j + 3] : 255;
  }
  return {width, height, rgba: out};
}

// Shares of the picture in the start screen's colours: the meadow, the green START button and
// the yellow title; a black or blank canvas (no WebGL, no draw) has none of them.
function colourShares(img, region) {
  const n = {grass: 0, title: 0, total: 0};
  for (let y = region.y0; y < region.y1; y++) {
    for (let x = 0; x < img.width; x++) {
      const i = (y * img.width + x) * 4, r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      if (g > 150 && g > r + 20 && g > b + 40) n.grass++;
      if (r > 200 && g > 150 && b < 90 && r > b + 120) n.title++;
      n.total++;
    }
  }
  return {grass: n.grass / n.total, title: n.title / n.total};
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts', 'web-serve'), '--dir', siteDir, '--port', '0', '--quiet'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    let text = '';
    server.stdout.on('data', d => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve({server, url: `http://127.0.0.1:${m[1]}/`});
    });
    server.on('exit', code => reject(new Error('the server stopped (' + code + ')')));
  });
}

async function main() {
  const {server, url} = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'swarmgate-web-'));
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--disable-default-apps', '--disable-extensions', '--disable-domain-reliability',
    '--disable-client-side-phishing-detection', '--metrics-recording-only', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required',
    // Nothing but the page's own server: every other name fails to resolve.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--proxy-server=direct://'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, userDataDir: profile, args: flags,
                                          protocolTimeout: 600000});
  const problems = [];
  const offsite = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({width: W, height: H, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
    page.on('console', m => {
      if (m.type() === 'error') problems.push('console error: ' + m.text());
      else if (process.env.SG_WEB_TEST_VERBOSE) console.log('  console.' + m.type() + ': ' + m.text());
    });
    page.on('pageerror', e => problems.push('page error: ' + e.message));
    page.on('request', r => { if (!r.url().startsWith(url) && !r.url().startsWith('data:')) offsite.push(r.url()); });
    const cdp = await page.createCDPSession();

    const state = () => page.evaluate(() => (window.Module && Module.calledRun && Module.state ? Module.state() : null));
    async function waitFor(what, test, seconds) {
      const end = Date.now() + seconds * 1000;
      let s = null;
      while (Date.now() < end) {
        s = await state().catch(() => null);
        if (s && test(s)) return s;
        if (problems.length) break;
        await sleep(250);
      }
      check(false, what + ' (last state: ' + JSON.stringify(s && {...s, buttons: (s.buttons || []).map(b => b.method)}) + ')');
      throw new Error('gave up waiting for: ' + what);
    }
    // Picture pixels (origin bottom left) to the page's CSS pixels.
    async function toPage(x, y) {
      const r = await page.evaluate(() => { const c = document.getElementById('canvas').getBoundingClientRect(); return {l: c.left, t: c.top, w: c.width, h: c.height}; });
      return {x: r.l + x * r.w / W, y: r.t + (H - y) * r.h / H};
    }
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    // Frames drawn so far: a touch is held over a few of them, as a slow browser may draw a
    // frame seldom and a press and release within one frame is no press to the game.
    const frame = async () => ((await state()) || {frame: 0}).frame;
    async function holdFrames(n) {
      const start = await frame();
      while ((await frame()) < start + n) await sleep(30);
    }
    async function tap(x, y) {
      const p = await toPage(x, y);
      await touch('touchStart', [p]);
      await holdFrames(2);
      await touch('touchEnd', []);
    }
    async function drag(from, to, steps) {
      const a = await toPage(...from), b = await toPage(...to);
      await touch('touchStart', [a]);
      for (let i = 1; i <= steps; i++) {
        await holdFrames(1);
        await touch('touchMove', [{x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps}]);
      }
      await sleep(200);
      await touch('touchEnd', []);
    }
    const button = (s, method) => (s.buttons || []).find(b => b.method === method);
    const centre = b => [b.x + b.w / 2, b.y + b.h / 2];
    // The button once its centre stands still (cards slide into place; buttons may pulse).
    async function settled(method, seconds) {
      let last = null;
      return waitFor(method + ' shows and stands still', s => {
        const b = button(s, method), c = b && centre(b);
        const same = c && last && Math.abs(c[0] - last[0]) < 1 && Math.abs(c[1] - last[1]) < 1;
        last = c;
        return same;
      }, seconds);
    }

    // 1. Loads, shows the level's start screen in the game's colours.
    await page.goto(url + '?seed=1', {waitUntil: 'load'});
    await waitFor('the level\'s start screen loads', s => s.scene === 'RocketRun', 180);
    let s = await settled('StartGame', 60);
    await sleep(1500);  // the title's entrance animation
    const shot = await page.screenshot({type: 'png'});
    if (keep) fs.writeFileSync(path.join(keep, 'web-menu.png'), shot);
    const img = decodePng(shot);
    check(img.height > img.width, `the picture is portrait (${img.width} x ${img.height})`);
    const shares = colourShares(img, {y0: 0, y1: img.height});
    check(shares.grass > 0.3, `the meadow and START button are green (${(100 * shares.grass).toFixed(1)} % of the picture)`);
    check(shares.title > 0.01, `the title is yellow (${(100 * shares.title).toFixed(1)} % of the picture)`);
    check(s.storage === 'file', 'the saved progress is on the page\'s storage, not in memory');

    // 2. A touch on START and a touch drag steer the swarm sideways.
    await tap(...centre(button(s, 'StartGame')));
    s = await waitFor('the run starts (START is gone)', s => !button(s, 'StartGame') && s.swarm, 60);
    const before = s.swarm.x;
    await drag([270, 450], [120, 450], 8);
    s = await waitFor('the swarm moves left after a touch drag', s => s.swarm && s.swarm.x < before - 0.5, 30);
    check(true, `a touch drag moved the swarm from x ${before.toFixed(2)} to ${s.swarm.x.toFixed(2)}`);

    // 3. A scripted touch timeline plays level 1 to its win card.
    await page.goto(url + '?seed=1&input=' + encodeURIComponent(JSON.stringify(LEVEL1)), {waitUntil: 'load'});
    s = await waitFor('level 1 is won with the scripted timeline', s => s.levelsWon >= 1 || s.levelsFailed >= 1, 420);
    check(s.levelsWon === 1 && s.levelsFailed === 0, 'the scripted timeline won level 1');
    s = await settled('NextLevel', 60);
    if (keep) fs.writeFileSync(path.join(keep, 'web-win.png'), await page.screenshot({type: 'png'}));
    const level = s.levelNo;

    // 4. Next level by touch; after a reload the level number is the new one.
    await tap(...centre(button(s, 'NextLevel')));
    s = await waitFor('the next level is counted', s => s.levelNo === level + 1, 60);
    // The store's write is copied to IndexedDB from the next frame on; wait for that copy.
    await sleep(1000);
    await page.waitForFunction(() => Module.sgSavedCount > 0 && !Module.sgSaving && !Module.sgSaveQueued, {timeout: 60000});
    await page.reload({waitUntil: 'load'});
    s = await waitFor('the game runs again after the reload', s => s.scene === 'RocketRun', 180);
    check(s.levelNo === level + 1, `after a reload the level number is kept (${s.levelNo}, shown as level ${s.levelNo + 1})`);

    // 5. Where the browser refuses storage the game still starts, with one message saying so.
    const refused = await browser.newPage();
    await refused.setViewport({width: W, height: H, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
    const notes = [];
    refused.on('console', m => {
      if (m.type() === 'error') problems.push('console error (storage refused): ' + m.text());
      if (/saved progress/.test(m.text())) notes.push(m.text());
    });
    refused.on('pageerror', e => problems.push('page error (storage refused): ' + e.message));
    await refused.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => { throw new DOMException('refused for the test', 'SecurityError'); };
    });
    await refused.goto(url + '?seed=1', {waitUntil: 'load'});
    await refused.waitForFunction(() => window.Module && Module.calledRun && Module.state().scene === 'RocketRun', {timeout: 180000});
    const fresh = await refused.evaluate(() => Module.state().levelNo);
    check(notes.length === 1, `storage refused: one message (${notes.join(' | ')})`);
    check(fresh === 0, 'storage refused: the game starts from level 1 in memory');
    await refused.close();
  } catch (e) {
    check(false, e.message);
  } finally {
    for (const p of problems) check(false, p);
    check(offsite.length === 0, 'the page asked for nothing but its own server' + (offsite.length ? ': ' + offsite.join(', ') : ''));
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(failures ? `web test: ${failures} failed` : 'web test: all passed');
  process.exit(failures ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
