import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sizeText, updateVersion, barPercent, progressLine, retryLine, notesHtml } from '../../../web/js/core/update.js';
import { textPicker } from '../../../web/js/core/env.js';

const zh = textPicker(false);
const en = textPicker(true);

test('sizes: bytes below 1 KB, whole kilobytes below 1 MB, megabytes with one decimal', () => {
  const cases = [
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1535, '1 KB'],
    [1536, '2 KB'],
    [800 * 1024, '800 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1.0 MB'],
    [12345678, '11.8 MB'],
    [5 * 1024 * 1024 * 1024, '5120.0 MB'],
    [undefined, '0 B'],
    ['x', '0 B'],
  ];
  for (const [bytes, want] of cases) assert.equal(sizeText(bytes), want, String(bytes));
});

test('versions on screen: trimmed, a leading "v" unless one is there, the page\'s own when empty', () => {
  const own = 'v1.0.2.1';
  const cases = [
    ['1.0.3', 'v1.0.3'],
    ['  1.0.3 \n', 'v1.0.3'],
    ['V2.0', 'V2.0'],
    ['v2.0-beta', 'v2.0-beta'],
    ['', own],
    ['   ', own],
    [undefined, own],
    [null, own],
    [103, 'v103'],
  ];
  for (const [raw, want] of cases) assert.equal(updateVersion(raw, own), want, JSON.stringify(raw));
});

test('the bar: a positive percent up to 100, anything else empty', () => {
  const cases = [[-1, 0], [0, 0], [0.5, 0.5], [42, 42], [100, 100], [130, 100], ['50', 50], [undefined, 0], [NaN, 0]];
  for (const [percent, want] of cases) assert.equal(barPercent(percent), want, String(percent));
});

test('the progress line: received and total, received alone, or unchanged', () => {
  const cases = [
    [1536, 3 * 1024 * 1024, 'Downloaded 2 KB / 3.0 MB', '已下载 2 KB / 3.0 MB'],
    [undefined, 1024, 'Downloaded 0 B / 1 KB', '已下载 0 B / 1 KB'],
    [512, 0, 'Downloaded 512 B', '已下载 512 B'],
    [512, -1, 'Downloaded 512 B', '已下载 512 B'],
    [0, 0, null, null],
    [undefined, undefined, null, null],
  ];
  for (const [received, total, english, chinese] of cases) {
    assert.equal(progressLine(received, total, en), english, `${received}/${total}`);
    assert.equal(progressLine(received, total, zh), chinese, `${received}/${total}`);
  }
});

test('the retry line names the attempt, the second when it is missing', () => {
  const cases = [
    [3, 'Connection dropped. Resuming (attempt 3)…', '连接中断，正在自动续传（第 3 次）…'],
    [undefined, 'Connection dropped. Resuming (attempt 2)…', '连接中断，正在自动续传（第 2 次）…'],
    ['4', 'Connection dropped. Resuming (attempt 2)…', '连接中断，正在自动续传（第 2 次）…'],
  ];
  for (const [attempt, english, chinese] of cases) {
    assert.equal(retryLine(attempt, en), english);
    assert.equal(retryLine(attempt, zh), chinese);
  }
});

test('release notes are escaped and keep their line breaks', () => {
  const cases = [
    ['Faster start', 'Faster start'],
    ['<img src=x onerror=alert(1)> & "q" \'s', '&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot; &#39;s'],
    ['one\ntwo\r\nthree\rfour', 'one<br>two<br>three<br>four'],
    ['修复：\n\n- 同步', '修复：<br><br>- 同步'],
  ];
  for (const [notes, want] of cases) assert.equal(notesHtml(notes), want);
});
