import { test } from 'node:test';
import assert from 'node:assert/strict';
import { translate, PHRASES, RULES, SUBSTRINGS } from '../../../web/js/core/i18n.js';

test('exact phrases, with the surrounding white space kept', () => {
  const cases = [
    ['回顾', 'Review'],
    ['  最小化到托盘\n', '  Minimize to tray\n'],
    ['例如：会议', 'e.g. Meetings'],
    ['托盘图标已关闭', 'Tray icon is off'],
    ['关闭主窗口后将无法从托盘唤回，需要重新运行程序', 'After closing the main window you cannot reopen it from the tray; run the app again'],
    ['+ 新建清单', '+ New list'],
  ];
  for (const [zh, en] of cases) assert.equal(translate(zh), en, zh);
});

test('every rule, in its order', () => {
  const cases = [
    ['3 个清单 · 12 件待办', '3 lists · 12 pending'],
    ['仅留档 · 共 4 份', 'Archive · 4 reports'],
    ['回看 · 3月5日 · 周三', 'Reviewing · 3月5日 · 周三'],
    ['5 件待办 · 今天完成 2 件', '5 pending · 2 done today'],
    ['20 条', '20 items'],
    ['今晨补完 2 件', 'Done this morning 2 件'],
    ['3 天前', '3 days ago'],
    ['已筛选：未完成', 'Filtered: 未完成'],
    ['生成于 3月5日 10:00', 'Generated 3月5日 10:00'],
    ['创建于 09:30', 'Created 09:30'],
    ['开机自启已开启', 'Launch at startup enabled'],
    ['开机自启已关闭', 'Launch at startup disabled'],
  ];
  assert.equal(RULES.length, cases.length);
  for (const [zh, en] of cases) assert.equal(translate(' ' + zh + ' '), ' ' + en + ' ', zh);
});

test('one list or report is counted in the singular', () => {
  assert.equal(translate('1 个清单 · 1 件待办'), '1 list · 1 pending');
  assert.equal(translate('仅留档 · 共 1 份'), 'Archive · 1 report');
  assert.equal(translate('11 个清单 · 1 件待办'), '11 lists · 1 pending');
});

test('phrases inside composed sentences, longest first', () => {
  const cases = [
    ['共 12条记录', '共 12 records'],
    ['本区间完成分布：工作 3', 'Completed in this period: 工作 3'],
    ['日报 · 筛选：优先', '日报 · Filter: 优先'],
    ['条件 筛选：优先', '条件 Filter: 优先'],
    ['报告 · 生成于 昨天', '报告 · Generated 昨天'],
  ];
  for (const [zh, en] of cases) assert.equal(translate(zh), en, zh);
  for (let i = 1; i < SUBSTRINGS.length; i++) {
    assert.ok(SUBSTRINGS[i - 1][0].length >= SUBSTRINGS[i][0].length);
  }
});

test('texts without a known phrase, English texts and blanks are left alone', () => {
  for (const text of ['', '   ', 'Review', '买牛奶', '12:30', '工作']) {
    assert.equal(translate(text), null, JSON.stringify(text));
  }
  assert.equal(translate(undefined), null);
});

test('the phrase table holds only Chinese keys with English values', () => {
  for (const [zh, en] of PHRASES) {
    assert.match(zh, /[\u4e00-\u9fff]/, zh);
    assert.doesNotMatch(en, /[\u4e00-\u9fff]/, en);
  }
});
