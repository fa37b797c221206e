import { test } from 'node:test';
import assert from 'node:assert/strict';
import { legacyBlocks, stripInline } from '../../../web/js/core/reportlegacy.js';

test('old text lines become blocks', () => {
  const rows = [
    ['second-level heading and a ticked dash item', '## 概览\n- [x] 完成 3 件', [['sec', '概览'], ['item', '完成 3 件']]],
    ['title', '# Tessary待办 · 本周报告', [['title', 'Tessary待办 · 本周报告']]],
    ['sixth level is a section; seventh is not a heading', '###### S\n####### x', [['sec', 'S'], ['meta', '####### x']]],
    ['closing hashes', '## Overview ##', [['sec', 'Overview']]],
    ['plain line is meta, indented line an item', '11月17日 – 11月23日\n  完成 2 件\n\tnot two spaces', [['meta', '11月17日 – 11月23日'], ['item', '完成 2 件'], ['meta', 'not two spaces']]],
    ['carriage returns and blank lines', 'a\r\n\r\n   \r\nb\r', [['meta', 'a'], ['meta', 'b']]],
    ['quotes, up to four', '> a\n> > b\n>>>> c\n>>>>> d', [['meta', 'a'], ['meta', 'b'], ['meta', 'c'], ['meta', '> d']]],
    ['rules dropped', '---\n* * *\n___\n- - -\n--\n-*-', [['meta', '--'], ['meta', '-*-']]],
    ['list markers', '- a\n* b\n+ c\n• d\n1. e\n12) f\n123. g\n1234. h\n-x', [['item', 'a'], ['item', 'b'], ['item', 'c'], ['item', 'd'], ['item', 'e'], ['item', 'f'], ['item', 'g'], ['meta', '1234. h'], ['meta', '-x']]],
    ['check boxes', '- [ ] a\n- [X] b\n[x] c\n[ ]d', [['item', 'a'], ['item', 'b'], ['item', 'c'], ['meta', '[ ]d']]],
    ['not-done tag, any case', '- [未完成] a\n- [NOT DONE] b\n- 【未完成】c', [['item', 'a'], ['item', 'b'], ['item', 'c']]],
    ['list name tag', '- [ ] [未完成] [工作] 写报告（优先） · 11月19日 08:05 创建\n- 【学习】读书',
      [['item', '工作 · 写报告（优先） · 11月19日 08:05 创建'], ['item', '学习 · 读书']]],
    ['a link is not a list name', '- [Docs](https://example.com/x) updated', [['item', 'Docs updated']]],
    ['a marker alone is dropped', '- [x]\n#', []],
  ];
  for (const [name, text, want] of rows) {
    assert.deepEqual(legacyBlocks(text).map((b) => [b.k, b.t]), want, name);
  }
  assert.deepEqual(legacyBlocks(undefined), []);
});

test('inline marks are stripped from every text', () => {
  const rows = [
    ['![图](a.png) and [link](http://x "t")', '图 and link'],
    ['`code` and ``two``', 'code and two'],
    ['**bold** __bold__ ~~gone~~', 'bold bold gone'],
    ['*it* _it_ (*in*) "_q_"', 'it it (in) "q"'],
    ['snake_case_name and 2*3*4', 'snake_case_name and 2*3*4'],
    ['完成，*重要*。和_下划线_', '完成，重要。和_下划线_'],
    ['***both***', 'both'],
    ['a * b * c', 'a * b * c'],
  ];
  for (const [text, want] of rows) assert.equal(stripInline(text), want, text);
});
