// The local update site of tests/fixtures on its own: byte ranges, the drop
// after N bytes, status faults, the signatures it publishes and the test
// installer it builds.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { once } from 'node:events';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const fixtures = fileURLToPath(new URL('../fixtures/', import.meta.url));
const publicKey = join(fixtures, 'update-test-key', 'test.pub');

let site;
let base;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'updatesite-test-'));
  site = spawn(process.execPath, [join(fixtures, 'updatesite.mjs'), '--exit-on-stdin-close',
    '--version', '3.1.4', '--size', '200000'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const [line] = await once(createInterface({ input: site.stdout }), 'line');
  assert.match(line, /^TESSARY_UPDATE_BASE=http:\/\/127\.0\.0\.1:\d+$/);
  base = line.slice('TESSARY_UPDATE_BASE='.length);
});
after(() => {
  site.stdin.end();
  rmSync(scratch, { recursive: true, force: true });
});
beforeEach(() => control('/_control/reset'));

// A GET that keeps whatever arrived before the connection ended.
function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(base + path, { headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('close', () => resolve({ status: res.statusCode, headers: res.headers,
        body: Buffer.concat(chunks), complete: res.complete }));
    }).on('error', reject);
  });
}

async function control(path, query = {}) {
  const answer = await get(`${path}?${new URLSearchParams(query)}`);
  assert.equal(answer.status, 200, `${path}: ${answer.body}`);
  return JSON.parse(answer.body);
}

async function published() {
  const release = await control('/_control/release');
  return { ...release, bytes: readFileSync(release.path), file: new URL(release.url).pathname };
}

test('byte ranges answer the bytes they name', async () => {
  const { bytes, file } = await published();
  const size = bytes.length;
  const cases = [
    { name: 'no range', range: undefined, status: 200, from: 0, to: size },
    { name: 'open range', range: 'bytes=1000-', status: 206, from: 1000, to: size },
    { name: 'closed range', range: 'bytes=1000-1999', status: 206, from: 1000, to: 2000 },
    { name: 'end past the end', range: `bytes=1000-${size + 500}`, status: 206, from: 1000, to: size },
    { name: 'last byte', range: `bytes=${size - 1}-`, status: 206, from: size - 1, to: size },
    { name: 'suffix', range: 'bytes=-500', status: 206, from: size - 500, to: size },
    { name: 'suffix longer than the file', range: `bytes=-${size + 10}`, status: 206, from: 0, to: size },
    { name: 'reversed, ignored', range: 'bytes=2000-1000', status: 200, from: 0, to: size },
    { name: 'two ranges, ignored', range: 'bytes=0-1,5-6', status: 200, from: 0, to: size },
  ];
  for (const c of cases) {
    const answer = await get(file, c.range ? { Range: c.range } : {});
    assert.equal(answer.status, c.status, c.name);
    assert.ok(answer.body.equals(bytes.subarray(c.from, c.to)), `${c.name}: body`);
    assert.equal(Number(answer.headers['content-length']), c.to - c.from, `${c.name}: length`);
    assert.equal(answer.headers['content-range'],
      c.status === 206 ? `bytes ${c.from}-${c.to - 1}/${size}` : undefined, `${c.name}: content range`);
  }
});

test('a range that starts at or past the end is answered 416', async () => {
  const { bytes, file } = await published();
  for (const start of [bytes.length, bytes.length + 1]) {
    const answer = await get(file, { Range: `bytes=${start}-` });
    assert.equal(answer.status, 416, `from ${start}`);
    assert.equal(answer.headers['content-range'], `bytes */${bytes.length}`);
    assert.equal(answer.body.length, 0);
  }
});

test('a drop closes the next answers after N bytes of their body, then the file comes whole', async () => {
  const { bytes, file } = await published();
  const cases = [
    { name: 'from the start', offset: 0, after: 70000 },
    { name: 'resumed', offset: 123457, after: 30001 },
    { name: 'throttled', offset: 0, after: 3000, rate: 20000 },
  ];
  for (const c of cases) {
    await control('/_control/fault', { target: 'installer', kind: 'drop', count: 2, after: c.after,
      rate: c.rate ?? 0 });
    const headers = c.offset ? { Range: `bytes=${c.offset}-` } : {};
    for (const round of [1, 2]) {
      const answer = await get(file, headers);
      assert.equal(answer.complete, false, `${c.name}, drop ${round}`);
      assert.ok(answer.body.equals(bytes.subarray(c.offset, c.offset + c.after)), `${c.name}, drop ${round}: body`);
    }
    const whole = await get(file, headers);
    assert.equal(whole.complete, true, `${c.name}: after the drops`);
    assert.ok(whole.body.equals(bytes.subarray(c.offset)), `${c.name}: whole body`);
  }
});

test('status faults answer with their code, for the count asked, 0 for every answer', async () => {
  const { file } = await published();
  for (const [target, path] of [['manifest', '/update.json'], ['installer', file]]) {
    for (const code of [304, 404, 500]) {
      await control('/_control/fault', { target, kind: 'status', code, count: 2 });
      assert.deepEqual([(await get(path)).status, (await get(path)).status, (await get(path)).status],
        [code, code, 200], `${target} ${code}`);
    }
    await control('/_control/fault', { target, kind: 'status', code: 500, count: 0 });
    assert.deepEqual([(await get(path)).status, (await get(path)).status], [500, 500], `${target}: every answer`);
    await control('/_control/reset');
    assert.equal((await get(path)).status, 200, `${target}: after reset`);
  }
});

// Verifies the manifest's signature over the installer as served, the way a
// person would: minisign -V with the test key.
async function verifyServed(name) {
  const manifest = JSON.parse((await get('/update.json')).body);
  const served = (await get(new URL(manifest.downloadUrl).pathname)).body;
  const file = join(scratch, name);
  writeFileSync(file, served);
  if (manifest.signature === undefined) return { manifest, file, signed: false };
  writeFileSync(`${file}.minisig`, manifest.signature);
  const check = spawnSync('minisign', ['-V', '-p', publicKey, '-m', file, '-x', `${file}.minisig`],
    { encoding: 'utf8' });
  assert.equal(check.error, undefined, 'minisign runs');
  const comment = /^Trusted comment: (.*)$/m.exec(check.stdout)?.[1];
  return { manifest, file, signed: true, verified: check.status === 0, comment };
}

test('the installer kinds: signed, tampered, unsigned, another file, another version or name', async () => {
  const { version, name } = await published();
  const good = `version=${version} file=${name}`;
  const cases = [
    { kind: 'good', signed: true, verified: true, comment: good },
    { kind: 'tampered', signed: true, verified: false },
    { kind: 'unsigned', signed: false },
    { kind: 'otherfile', signed: true, verified: false },
    { kind: 'wrongversion', signed: true, verified: true, comment: `version=0.9.0 file=${name}` },
    { kind: 'wrongname', signed: true, verified: true, comment: `version=${version} file=Other_${name}` },
  ];
  for (const c of cases) {
    await control('/_control/installer', { kind: c.kind });
    const seen = await verifyServed(`${c.kind}-${name}`);
    assert.equal(seen.signed, c.signed, `${c.kind}: signed`);
    if (!c.signed) continue;
    assert.equal(seen.verified, c.verified, `${c.kind}: verified`);
    if (c.verified) assert.equal(seen.comment, c.comment, `${c.kind}: trusted comment`);
  }
});

test('the trusted comment names the file a download saves the installer under', async () => {
  const cases = [
    { name: 'default', query: {}, saved: 'Todo_Setup_2.0.run' },
    { name: 'address ending in /', query: { name: '' }, saved: 'Todo_Setup.run' },
    { name: 'no .run', query: { name: 'download' }, saved: 'download.run' },
    { name: 'upper case .RUN and a colon', query: { name: 'a:b.RUN' }, saved: 'a_b.RUN' },
  ];
  for (const c of cases) {
    const release = await control('/_control/publish', { version: ' 2.0 ', ...c.query });
    assert.equal(release.name, c.saved, c.name);
    const seen = await verifyServed(c.saved);
    assert.equal(seen.verified, true, `${c.name}: verified`);
    assert.equal(seen.comment, `version=2.0 file=${c.saved}`, `${c.name}: trusted comment`);
  }
});

test('a downloaded installer, tampered or not, runs and writes its marker next to itself', async () => {
  const { version, name, file: address } = await published();
  for (const kind of ['good', 'tampered']) {
    await control('/_control/installer', { kind });
    const folder = mkdtempSync(join(scratch, `${kind}-`));
    const file = join(folder, name);
    writeFileSync(file, (await get(address)).body);
    chmodSync(file, 0o700);
    execFileSync(file, [], { cwd: folder, stdio: 'ignore', env: { ...process.env, TESSARY_LANG: 'zh' } });
    assert.equal(readFileSync(`${file}.ran`, 'utf8'), `version=${version}\ncwd=${folder}\nargs=0\nlang=zh\n`, kind);
  }
});
