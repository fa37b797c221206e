// The Lists view: rows and counts, picking the main list, reordering by the
// arrows and by dragging with the mouse, the list dialogs with their
// refusals, deleting, and showing the floating window.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const NOW = new Date(2025, 4, 14, 16, 20).getTime();

// work (default, picked) with two open tasks and one done today, l1 with one
// open task, l3 empty, l10 named with markup.
function listsDoc(extra = {}) {
  const doc = nativeDoc({ view: 'lists', page: 3, ...extra });
  doc.lists.work.tasks = [
    { id: 't1', text: 'w1', done: false }, { id: 't2', text: 'w2', done: false },
    { id: 't3', text: 'w3', done: true, completedAt: NOW - 3600000 },
    { id: 't4', text: 'w4', done: true, completedAt: NOW - 86400000 },
  ];
  doc.lists.l1.tasks = [{ id: 't5', text: 'l1', done: false }];
  doc.lists.l3 = { key: 'l3', name: '家', color: '#EFB057', lastUsed: 1, tasks: [] };
  doc.lists.l10 = { key: 'l10', name: '<i>x</i>', color: '#67BFA0', lastUsed: 1, tasks: [] };
  doc.listOrder = ['work', 'l1', 'l3', 'l10'];
  return Object.assign(doc, extra);
}

async function listsPage(extra = {}, options = {}) {
  const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'direct', time: NOW, ...options });
  await p.receive('stateLoaded', JSON.stringify(listsDoc(extra)));
  await p.clearCalls();
  return p;
}

const lastSaved = async (p) => (await p.saved()).at(-1);
// The name field takes the keyboard as the dialog opens: no time passes.
async function nameFocused(p) {
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'listNameInput');
}

test('the view: rows in order with their counts, the arrows at the ends, head and foot', async () => {
  const p = await listsPage();
  assert.deepEqual(await p.listKeys(), ['work', 'l1', 'l3', 'l10']);
  assert.deepEqual(await p.page.locator('#listRows .list-name').allTextContents(), ['工作', '学习', '家', '<i>x</i>'],
    'names are shown as typed, markup included');
  assert.equal(await p.page.locator('#listRows i').count(), 0);
  assert.equal(await p.listRow('work').locator('.list-meta').textContent(), '2 件待办 · 今天完成 1 件');
  assert.equal(await p.listRow('l1').locator('.list-meta').textContent(), '1 件待办 · 今天完成 0 件');
  assert.equal(await p.listRow('l3').locator('.list-swatch').evaluate((el) => getComputedStyle(el).backgroundColor),
    'rgb(239, 176, 87)');
  assert.equal(await p.listButton('work', 'moveListUp').isDisabled(), true);
  assert.equal(await p.listButton('work', 'moveListDown').isDisabled(), false);
  assert.equal(await p.listButton('l10', 'moveListDown').isDisabled(), true);
  assert.equal(await p.listButton('l10', 'moveListUp').isDisabled(), false);
  assert.equal(await p.listButton('l1', 'moveListUp').getAttribute('title'), '上移');
  assert.equal(await p.listRow('l1').locator('.list-grip').getAttribute('data-tip'), '拖动调整顺序');
  assert.match(await p.listRow('work').getAttribute('class'), /is-main/);
  assert.equal(await p.text('.lists-intro'), '单一组织维度，不做标签。删除清单时任务会落到「工作」。');
  assert.equal(await p.text('#listsFoot'), '当前选中清单：工作（悬浮窗关闭时，新任务会记到这里）');
  assert.equal(await p.visible('#showFloatBtn'), false, 'the document has a card record');
  assert.deepEqual([await p.title(), await p.subtitle()], ['清单', '4 个清单 · 3 件待办']);
  await p.close();

  const q = await listsPage({}, { lang: 'en' });
  assert.equal(await q.text('.lists-intro'), 'One way to organize tasks — no tags. Deleting a list moves its tasks to “工作”.');
  assert.equal(await q.listRow('work').locator('.list-meta').textContent(), '2 pending · 1 done today');
  assert.deepEqual(await q.listRow('l1').locator('.list-btn').allTextContents(), ['↑', '↓', 'Rename', 'Color', 'Delete']);
  assert.equal(await q.text('#listsFoot'), 'Selected list: 工作 (new tasks go here while the floating window is closed)');
  assert.equal(await q.text('#newListBtn'), '+ New list');
  await q.close();
});

test('clicking a row outside its buttons picks it; its buttons and the keyboard', async () => {
  const p = await listsPage();
  await p.listRow('l1').locator('.list-meta').click();
  let s = await p.state();
  assert.deepEqual([s.mainList, s.page], ['l1', 1]);
  assert.deepEqual(await p.toasts(), ['主窗口选中「学习」· 悬浮窗关闭时新任务记到这里']);
  assert.match(await p.listRow('l1').getAttribute('class'), /is-main/);
  assert.doesNotMatch(await p.listRow('work').getAttribute('class'), /is-main/);
  assert.equal(await p.text('#listsFoot'), '当前选中清单：学习（悬浮窗关闭时，新任务会记到这里）');
  assert.equal((await lastSaved(p)).mainList, 'l1');

  await p.listButton('l3', 'renameList').click();
  await p.key('Escape');
  await p.listRow('work').locator('[data-act="moveListUp"]').click({ force: true });
  assert.equal((await p.state()).mainList, 'l1', 'neither a button nor a disabled button picks the row');

  await p.listRow('l10').focus();
  await p.key('Enter');
  s = await p.state();
  assert.equal(s.mainList, 'l10');
  assert.equal((await p.toasts()).at(-1), '主窗口选中「<i>x</i>」· 悬浮窗关闭时新任务记到这里');
  assert.equal(await p.page.evaluate(() => document.activeElement.dataset.key), 'l10', 'the picked row keeps the keyboard');
  await p.key(' ');
  assert.equal((await p.state()).mainList, 'l10');
  await p.close();

  // In English a name stays as typed in the toast, even one holding a text the English layer knows.
  const q = await listsPage({}, { lang: 'en' });
  await q.listRow('l1').locator('.list-name').click();
  const renamed = listsDoc();
  renamed.lists.l3.name = '完成条记录';
  await q.receive('applyState', JSON.stringify(renamed));
  await q.listRow('l3').locator('.list-name').click();
  assert.deepEqual(await q.toasts(), ['Main window selected “学习” · new tasks go here while the floating window is closed',
    'Main window selected “完成条记录” · new tasks go here while the floating window is closed']);
  await q.close();
});

test('the arrows move a list one place and keep the keyboard on it', async () => {
  const p = await listsPage();
  await p.listButton('l1', 'moveListDown').click();
  assert.deepEqual(await p.listKeys(), ['work', 'l3', 'l1', 'l10']);
  assert.deepEqual((await lastSaved(p)).listOrder, ['work', 'l3', 'l1', 'l10']);
  await p.key('Enter');
  assert.deepEqual(await p.listKeys(), ['work', 'l3', 'l10', 'l1']);
  assert.equal(await p.page.evaluate(() => document.activeElement.dataset.act), 'moveListUp',
    'at the end the other arrow takes the keyboard');
  await p.key('Enter');
  await p.key('Enter');
  await p.key('Enter');
  assert.deepEqual(await p.listKeys(), ['l1', 'work', 'l3', 'l10']);
  assert.equal(await p.listButton('l1', 'moveListUp').isDisabled(), true);
  assert.equal(await p.page.evaluate(() => document.activeElement.dataset.act), 'moveListDown');
  assert.equal((await p.state()).mainList, 'work', 'moving does not pick');
  await p.close();
});

test('dragging a row onto another row\'s upper or lower half', async () => {
  const cases = [
    ['down, onto the upper half', 'work', 'l3', 'before', ['l1', 'work', 'l3', 'l10']],
    ['down, onto the lower half', 'work', 'l3', 'after', ['l1', 'l3', 'work', 'l10']],
    ['up, onto the upper half of the first row', 'l10', 'work', 'before', ['l10', 'work', 'l1', 'l3']],
    ['up, onto the lower half', 'l10', 'l1', 'after', ['work', 'l1', 'l10', 'l3']],
    ['onto the lower half of the last row: to the end', 'l1', 'l10', 'after', ['work', 'l3', 'l10', 'l1']],
  ];
  for (const [name, from, to, half, expected] of cases) {
    const p = await listsPage();
    await p.dragRow(from, await p.rowPoint(to, half), { release: false });
    assert.deepEqual(await p.page.locator('#listRows .is-drop-before, #listRows .is-drop-after')
      .evaluateAll((rows) => rows.map((r) => [r.dataset.key, r.classList.contains('is-drop-after')])),
    [[to, half === 'after']], name + ': the mark');
    assert.match(await p.listRow(from).getAttribute('class'), /is-dragging/, name);
    await p.page.mouse.up();
    assert.deepEqual(await p.listKeys(), expected, name);
    assert.deepEqual((await lastSaved(p)).listOrder, expected, name + ': reported');
    assert.equal((await p.state()).mainList, 'work', name + ': the drop does not pick');
    assert.deepEqual(await p.toasts(), [], name);
    assert.equal(await p.page.locator('#listRows .is-drop-before, #listRows .is-drop-after, #listRows .is-dragging').count(), 0);
    await p.close();
  }
});

test('a drag released outside a row, on itself or with Escape changes nothing', async () => {
  const ends = [
    ['outside the rows', async (p) => {
      const foot = await p.page.locator('#listsFoot').boundingBox();
      await p.dragRow('work', { x: foot.x + 20, y: foot.y + foot.height / 2 });
    }],
    ['on its own row', async (p) => p.dragRow('l1', await p.rowPoint('l1', 'after'))],
    ['Escape before the release', async (p) => {
      await p.dragRow('work', await p.rowPoint('l3', 'after'), { release: false });
      await p.key('Escape');
      await p.page.mouse.up();
    }],
  ];
  for (const [name, end] of ends) {
    const p = await listsPage();
    await end(p);
    assert.deepEqual(await p.listKeys(), ['work', 'l1', 'l3', 'l10'], name);
    assert.deepEqual(await p.saved(), [], name + ': nothing reported');
    assert.equal(await p.page.locator('#listRows .is-drop-before, #listRows .is-drop-after, #listRows .is-dragging').count(), 0, name);
    assert.equal((await p.state()).mainList, 'work', name + ': the release does not pick');
    await p.listRow('l3').locator('.list-meta').click();
    assert.equal((await p.state()).mainList, 'l3', name + ': the next click picks again');
    await p.close();
  }
});

test('a new list from the keyboard: focused field, Enter creates it with the next key and colour', async () => {
  const p = await listsPage();
  await p.listButton('l10', 'deleteList').focus();
  await p.click('#newListBtn');
  await nameFocused(p);
  await p.page.keyboard.type('x');   // typed at once: it lands in the field
  assert.equal(await p.page.locator('#listNameInput').inputValue(), 'x');
  await p.key('Backspace');
  assert.equal(await p.text('#listDialogTitle'), '新建清单');
  assert.equal(await p.text('#listDialog .ld-text'), '清单是唯一组织维度，不做标签。删除清单时任务会转移到默认清单。');
  assert.equal(await p.page.locator('#listNameInput').getAttribute('placeholder'), '例如：会议');
  assert.equal(await p.page.locator('#listNameInput').getAttribute('maxlength'), '20');
  assert.equal(await p.page.locator('.ld-swatch.is-on').getAttribute('data-color'), '#C99AE6',
    'the first palette colour no list uses');
  assert.equal(await p.text('#listConfirm'), '创建');
  await p.page.keyboard.type('  会议纪要  ');
  await p.key('Enter');
  assert.equal(await p.listDialogOpen(), false);
  const s = await lastSaved(p);
  assert.deepEqual(s.lists.l11, { key: 'l11', name: '会议纪要', color: '#C99AE6', lastUsed: 3, tasks: [] });
  assert.deepEqual(s.listOrder, ['work', 'l1', 'l3', 'l10', 'l11']);
  assert.equal(s.useTick, 3);
  assert.deepEqual(await p.toasts(), ['已创建清单「会议纪要」']);
  assert.deepEqual(await p.listKeys(), ['work', 'l1', 'l3', 'l10', 'l11']);

  await p.page.keyboard.press('Tab');
  await p.click('#newListBtn');
  await nameFocused(p);
  await p.page.keyboard.type('1234567890123456789012345');
  assert.equal(await p.page.locator('#listNameInput').inputValue(), '12345678901234567890', 'at most 20 characters');
  await p.page.locator('.ld-swatch[data-color="#E58BA6"]').click();
  assert.equal(await p.page.locator('#listNameInput').inputValue(), '12345678901234567890', 'a swatch keeps the name');
  assert.equal(await p.page.locator('.ld-swatch.is-on').getAttribute('data-color'), '#E58BA6');
  assert.equal(await p.page.locator('.ld-swatch[data-color="#E58BA6"]').evaluate((el) => getComputedStyle(el).backgroundColor),
    'rgb(229, 139, 166)');
  await p.click('#listConfirm');
  assert.deepEqual([(await p.state()).lists.l12.color, (await p.state()).lists.l12.name], ['#E58BA6', '12345678901234567890']);
  await p.close();
});

test('refusals: an empty name and another list\'s name keep the dialog with the text as typed', async () => {
  const cases = [
    ['new, empty', 'newListMain', null, '', '清单名称不能为空'],
    ['new, only spaces', 'newListMain', null, '   ', '清单名称不能为空'],
    ['new, an existing name', 'newListMain', null, '学习', '已有同名清单'],
    ['rename, emptied', 'renameList', 'l1', '', '清单名称不能为空'],
    ['rename, to another list\'s name', 'renameList', 'l1', ' 工作', '已有同名清单'],
  ];
  for (const [name, act, key, typed, message] of cases) {
    const p = await listsPage();
    await p.click(key ? `#listRows [data-key="${key}"] [data-act="${act}"]` : '#newListBtn');
    await nameFocused(p);
    await p.page.locator('#listNameInput').fill(typed);
    await p.key('Enter');
    assert.deepEqual(await p.toasts(), [message], name);
    assert.equal(await p.listDialogOpen(), true, name);
    assert.equal(await p.page.locator('#listNameInput').inputValue(), typed, name);
    assert.deepEqual(await p.saved(), [], name + ': nothing changed');
    await p.click('#listDialog [data-act="cancelList"].ld-close');
    assert.equal(await p.listDialogOpen(), false, name);
    await p.close();
  }
  const q = await listsPage({}, { lang: 'en' });
  await q.click('#newListBtn');
  await nameFocused(q);
  await q.key('Enter');
  await q.page.locator('#listNameInput').fill('学习');
  await q.key('Enter');
  assert.deepEqual(await q.toasts(), ['List name cannot be empty', 'A list with this name already exists']);
  await q.close();
});

test('rename with the name selected; recolour; Escape and Cancel close', async () => {
  const p = await listsPage();
  await p.listButton('l1', 'renameList').click();
  await nameFocused(p);
  assert.equal(await p.text('#listDialogTitle'), '重命名清单');
  assert.equal(await p.page.locator('.ld-swatch').count(), 0);
  assert.equal(await p.page.evaluate(() => {
    const f = document.getElementById('listNameInput');
    return f.value.slice(f.selectionStart, f.selectionEnd);
  }), '学习', 'the name is selected');
  await p.page.keyboard.type('<b>读书</b>');
  await p.key('Enter');
  assert.equal((await lastSaved(p)).lists.l1.name, '<b>读书</b>');
  assert.deepEqual(await p.toasts(), ['「学习」已重命名为「<b>读书</b>」']);
  assert.equal(await p.page.locator('#listRows b').count(), 0);

  await p.listButton('l3', 'renameList').click();
  await nameFocused(p);
  await p.key('Enter');
  assert.equal(await p.listDialogOpen(), false, 'its own name is accepted');
  assert.equal((await p.toasts()).at(-1), '「家」已重命名为「家」');

  await p.listButton('l3', 'recolorList').click();
  assert.equal(await p.text('#listDialogTitle'), '换色');
  assert.equal(await p.page.locator('#listNameInput').count(), 0);
  assert.equal(await p.page.evaluate(() => document.activeElement?.dataset.color), '#EFB057');
  await p.page.locator('.ld-swatch[data-color="#C99AE6"]').click();
  assert.equal(await p.page.evaluate(() => document.activeElement?.dataset.color), '#C99AE6');
  assert.equal(await p.text('#listConfirm'), '保存');
  for (let i = 0; i < 3; i++) await p.key('Tab');
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'listConfirm');
  await p.key('Enter');
  assert.equal(await p.listDialogOpen(), false);
  assert.equal((await lastSaved(p)).lists.l3.color, '#C99AE6');
  assert.deepEqual(await p.page.evaluate(() => [document.activeElement.dataset.act, document.activeElement.dataset.key]),
    ['recolorList', 'l3'], 'the keyboard is back on the control that opened the dialog');
  assert.equal((await p.toasts()).at(-1), '已更新「家」的颜色');
  assert.equal(await p.listRow('l3').locator('.list-swatch').evaluate((el) => getComputedStyle(el).backgroundColor),
    'rgb(201, 154, 230)');

  const before = (await p.saved()).length;
  for (const close of ['Escape', '#listCancel', '.ld-close', '#veil']) {
    await p.listButton('l1', 'renameList').click();
    await nameFocused(p);
    await p.page.keyboard.type('丢弃');
    if (close === 'Escape') await p.key('Escape');
    else await p.page.locator(close).click({ position: close === '#veil' ? { x: 5, y: 5 } : undefined });
    assert.equal(await p.listDialogOpen(), false, close);
    assert.deepEqual(await p.page.evaluate(() => [document.activeElement.dataset.act, document.activeElement.dataset.key]),
      ['renameList', 'l1'], close + ': the keyboard is back on Rename');
  }
  assert.equal((await p.saved()).length, before, 'closing changes nothing');
  assert.equal((await p.state()).lists.l1.name, '<b>读书</b>');
  await p.close();

  const q = await listsPage({}, { lang: 'en' });
  await q.listButton('l1', 'renameList').click();
  assert.equal(await q.text('#listDialogTitle'), 'Rename list');
  assert.equal(await q.page.locator('#listNameInput').getAttribute('placeholder'), 'e.g. Meetings');
  await nameFocused(q);
  await q.page.keyboard.type('Study');
  await q.key('Enter');
  await q.listButton('l1', 'recolorList').click();
  assert.equal(await q.text('#listDialogTitle'), 'Change color');
  await q.click('.ld-swatch[data-color="#FF7156"]');
  await q.click('#listConfirm');
  assert.deepEqual(await q.toasts(), ['“学习” renamed to “Study”', 'Color updated for “Study”']);
  await q.close();
});

test('deleting: the default list is refused; tasks move in front of the default list\'s', async () => {
  const p = await listsPage({ mainList: 'l1', reportCat: 'l1', win: { ...nativeDoc().win, listKey: 'l1' } });
  await p.listButton('work', 'deleteList').click();
  assert.deepEqual(await p.toasts(), ['默认清单不可删除']);
  assert.equal(await p.listDialogOpen(), false);

  await p.listButton('l1', 'deleteList').click();
  assert.equal(await p.text('#listDialogTitle'), '删除清单');
  assert.equal(await p.text('#listDeleteText'), '「学习」的 1 件任务不会删除，会整体转移到「工作」。');
  assert.equal(await p.text('#listConfirm'), '确认删除');
  await p.tick(60);
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'listCancel');
  await p.key('Tab');
  assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'listConfirm');
  await p.key('Enter');
  assert.equal(await p.listDialogOpen(), false);
  const s = await lastSaved(p);
  assert.equal(Object.hasOwn(s.lists, 'l1'), false);
  assert.deepEqual(s.listOrder, ['work', 'l3', 'l10']);
  assert.deepEqual(s.lists.work.tasks.map((t) => t.id), ['t5', 't1', 't2', 't3', 't4']);
  assert.deepEqual([s.mainList, s.win.listKey, s.reportCat], ['work', 'work', 'all']);
  assert.deepEqual(await p.toasts(), ['默认清单不可删除', '已删除清单，1 件任务已转移到「工作」']);
  assert.equal(await p.text('#listsFoot'), '当前选中清单：工作（悬浮窗关闭时，新任务会记到这里）');
  assert.match(await p.listRow('work').getAttribute('class'), /is-main/);
  assert.equal(await p.listRow('work').locator('.list-meta').textContent(), '3 件待办 · 今天完成 1 件');
  assert.equal(await p.page.evaluate(() => document.activeElement.dataset.key), 'work',
    'the deleted row\'s place goes to the first row');
  await p.close();

  const q = await listsPage({}, { lang: 'en' });
  await q.listButton('l10', 'deleteList').click();
  assert.equal(await q.text('#listDeleteText'), 'The 0 tasks in “<i>x</i>” will not be deleted; they will be moved to “工作”.');
  assert.equal(await q.page.locator('#listDeleteText i').count(), 0);
  await q.click('#listConfirm');
  assert.deepEqual(await q.toasts(), ['List deleted; 0 tasks moved to “工作”']);
  await q.close();
});

test('a deletion confirmed after the default list changed is refused again', async () => {
  const p = await listsPage();
  await p.listButton('l3', 'deleteList').click();
  await p.receive('applyState', JSON.stringify(listsDoc({ defaultList: 'l3' })));
  await p.click('#listConfirm');
  assert.equal(await p.listDialogOpen(), false);
  assert.equal(Object.hasOwn((await p.state()).lists, 'l3'), true);
  assert.deepEqual(await p.toasts(), ['默认清单不可删除']);
  await p.close();
});

// The page makes its card record as soon as a document arrives, so the head's
// button shows only once the record is gone; the action answers either way.
async function withoutCard(p) {
  await p.page.evaluate(() => { window.state.win = null; window.todoPage.renderMain(); });
  await p.clearCalls();
}

async function runAction(p, act) {
  await p.page.evaluate((a) => {
    const b = document.createElement('button');
    b.dataset.act = a;
    b.id = 'probe';
    document.body.append(b);
    b.click();
    b.remove();
  }, act);
}

test('showing the floating window: created, expanded, already there', async () => {
  const cases = [
    ['no card record', null, '悬浮窗已显示 · 当前清单「学习」'],
    ['a capsule', 'capsule', '悬浮窗已展开'],
    ['a narrow bar', 'narrow', '悬浮窗已展开'],
    ['already expanded', 'expanded', '悬浮窗已在桌面'],
  ];
  for (const [name, mode, message] of cases) {
    const p = await listsPage({ mainList: 'l1', win: { ...nativeDoc().win, mode: mode || 'expanded' } });
    assert.equal(await p.visible('#showFloatBtn'), false, name + ': the document has a card record');
    if (mode === null) {
      await withoutCard(p);
      await p.click('#showFloatBtn');
      assert.equal(await p.visible('#showFloatBtn'), false, name + ': the record is made');
    } else {
      await runAction(p, 'showFloat');
    }
    assert.deepEqual((await p.calls('requestShow')).map((c) => c.args), [['overlay']], name);
    assert.deepEqual(await p.toasts(), [message], name);
    const s = await p.state();
    assert.equal(s.win.mode, 'expanded', name);
    if (mode === null) assert.equal(s.win.listKey, 'l1', name + ': the card opens on the picked list');
    assert.deepEqual((await p.saved()).map((d) => d.win.mode), mode === 'expanded' ? [] : ['expanded'],
      name + ': a changed record is reported');
    await p.close();
  }
  const q = await listsPage({}, { lang: 'en' });
  await withoutCard(q);
  assert.equal(await q.text('#showFloatBtn'), 'Show floating window');
  await q.click('#showFloatBtn');
  await runAction(q, 'showFloat');
  await q.page.evaluate(() => { window.state.win.mode = 'capsule'; });
  await runAction(q, 'showFloat');
  assert.deepEqual(await q.toasts(), ['Floating window shown · current list “工作”',
    'Floating window is already on the desktop', 'Floating window expanded']);
  await q.close();
});
