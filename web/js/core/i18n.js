// The English layer: the page's static markup is written in Chinese, and in
// the English interface these tables rewrite it where it appears. Texts that
// script builds choose their language themselves; the rules and phrases cover
// the few composed texts.

import { countOf } from './text.js';

// Exact interface texts. Where one Chinese text has two English forms in
// different places (换色: the row button "Color", the dialog title "Change
// color"), the table keeps the static one and script builds the other.
const PHRASE_ROWS = [
  // navigation, titles, first-run card
  ['回顾', 'Review'],
  ['清单', 'Lists'],
  ['报告', 'Reports'],
  ['首次使用 · 欢迎', 'First run · Welcome'],
  ['首次使用', 'First run'],
  ['悬浮窗常驻在桌面角落，随手就能记下一件事，回车落盘、记完不打扰。主窗口只负责回顾与输出，不做录入。',
    'The floating window stays in a desktop corner. Type a task, press Enter, and get on with your day. The main window is for review and reports, not entry.'],
  ['随时查看', 'Always available'],
  ['已记录的任务、回顾与导出报告不受限制', 'Saved tasks, reviews and exported reports are always available'],
  ['开始使用', 'Get started'],
  ['已开始使用', 'You are all set'],
  // title bar, tray notice, More menu
  ['更多', 'More'],
  ['最小化到托盘', 'Minimize to tray'],
  ['关闭到托盘', 'Close to tray'],
  ['托盘图标已关闭', 'Tray icon is off'],
  ['关闭主窗口后将无法从托盘唤回，需要重新运行程序',
    'After closing the main window you cannot reopen it from the tray; run the app again'],
  ['知道了', 'Got it'],
  ['建议反馈', 'Send feedback'],
  ['检查更新', 'Check for updates'],
  ['查看官网', 'View website'],
  ['基本设置', 'Settings'],
  ['退出软件', 'Quit'],
  ['关闭', 'Close'],
  // settings rows
  ['开机自动启动', 'Launch at startup'],
  ['开机后在后台静默运行，驻留托盘，不弹出主窗口',
    'Runs quietly in the background and stays in the tray without opening the main window'],
  ['托盘图标', 'Tray icon'],
  ['关闭后主窗口无法从托盘唤回', 'When off, the main window cannot be reopened from the tray'],
  ['昨天遗留收拢', 'Collect leftovers'],
  ['关闭时，今天之前创建的未完成待办照旧平铺在列表；打开后收进顶部「昨天遗留」条，可逐条继续或搁置',
    'Off: unfinished tasks from earlier days stay in the list. On: they move into a “Left over from yesterday” bar to Keep or Set aside.'],
  ['点击关闭', 'Click to turn off'],
  ['点击开启', 'Click to turn on'],
  ['完成', 'Done'],
  // lists view and list dialog
  ['显示悬浮窗', 'Show floating window'],
  ['+ 新建清单', '+ New list'],
  ['拖动调整顺序', 'Drag to reorder'],
  ['上移', 'Move up'],
  ['下移', 'Move down'],
  ['重命名', 'Rename'],
  ['换色', 'Color'],
  ['删除', 'Delete'],
  ['新建清单', 'New list'],
  ['重命名清单', 'Rename list'],
  ['清单是唯一组织维度，不做标签。删除清单时任务会转移到默认清单。',
    'Lists are the only way to organize tasks — no tags. When a list is deleted, its tasks move to the default list.'],
  ['清单名称', 'List name'],
  ['例如：会议', 'e.g. Meetings'],
  ['颜色', 'Color'],
  ['取消', 'Cancel'],
  ['创建', 'Create'],
  ['保存', 'Save'],
  ['删除清单', 'Delete list'],
  ['确认删除', 'Delete'],
  ['清单名称不能为空', 'List name cannot be empty'],
  ['已有同名清单', 'A list with this name already exists'],
  ['默认清单不可删除', 'The default list cannot be deleted'],
  ['悬浮窗已展开', 'Floating window expanded'],
  ['悬浮窗已在桌面', 'Floating window is already on the desktop'],
  // account button, account menu, sign-in dialog
  ['未登录，点击登录', 'Not signed in. Click to sign in'],
  ['未登录', 'Not signed in'],
  ['已登录', 'Signed in'],
  ['已登录用户', 'Signed in'],
  ['等待扫码确认', 'Waiting for scan confirmation'],
  ['登录', 'Sign in'],
  ['取消登录', 'Cancel sign-in'],
  ['退出登录', 'Sign out'],
  ['已退出登录 · 记录仍保存在本机', 'Signed out · records stay on this device'],
  ['登录仅支持桌面客户端', 'Sign-in requires the desktop app'],
  ['微信扫码登录', 'WeChat sign-in'],
  ['正在获取登录二维码…', 'Fetching sign-in QR code…'],
  ['登录仅与官方页面交互，不会获取或保存微信密码。',
    'Sign-in only talks to the official page. Your password is never read or stored.'],
  ['二维码加载超时，请重试', 'Loading the sign-in page timed out'],
  ['重新获取', 'Retry'],
  ['登录失败', 'Sign-in failed'],
  // review: ranges, picker, timeline, filters, empty states
  ['日', 'Day'],
  ['周', 'Week'],
  ['月', 'Month'],
  ['季度', 'Quarter'],
  ['今天', 'Today'],
  ['已是最新', 'Already latest'],
  ['前一天', 'Previous day'],
  ['后一天', 'Next day'],
  ['上一周', 'Previous week'],
  ['下一周', 'Next week'],
  ['上一月', 'Previous month'],
  ['下一月', 'Next month'],
  ['上一季', 'Previous quarter'],
  ['下一季', 'Next quarter'],
  ['上一页', 'Previous'],
  ['下一页', 'Next'],
  ['点击某天选中所在周', 'Click a day to select its week'],
  ['有圆点的日期有记录', 'Days with a dot have records'],
  ['数字为该月记录条数', 'Numbers show records in each month'],
  ['数字为该季度记录条数', 'Numbers show records in each quarter'],
  ['已完成', 'Done'],
  ['未完成', 'Not done'],
  ['已筛选', 'Filtered'],
  ['标记完成', 'Mark done'],
  ['分类', 'List'],
  ['全部清单', 'All lists'],
  ['筛选', 'Filter'],
  ['全部', 'All'],
  ['优先', 'Priority'],
  ['普通', 'Normal'],
  ['清空', 'Clear'],
  ['清空筛选', 'Clear filters'],
  ['暂无完成记录', 'No completed records yet'],
  ['这一天还没有任何记录', 'No records for this day yet'],
  ['可以用左箭头看向前一天，或在悬浮窗里记下一件。',
    'Use the left arrow to view the previous day, or add a task in the floating window.'],
  ['本周还没有任何记录', 'No records this week yet'],
  ['记下第一件，就能看到本周的节奏。', 'Add your first task to see the week take shape.'],
  ['这段时间还没有任何记录', 'No records in this period yet'],
  ['翻到别的月份或季度，或先记下一件。', 'Switch to another month or quarter, or add a task first.'],
  ['换个分类，或翻到其他时间范围看看。', 'Try another list, or switch to a different time range.'],
  ['完成时间不在这个范围内，翻到完成它的那段时间就能看到。',
    'They were completed outside this period; open the period when they were finished to see them.'],
  ['当前筛选下没有记录', 'No records under the current filters'],
  ['换个时间范围或分类看看。', 'Try another time range or list.'],
  // reports
  ['生成报告', 'Generate report'],
  ['当前区间与筛选下没有记录', 'No records under the current range and filters'],
  ['按当前区间与筛选导出报告', 'Export a report for the current range and filters'],
  ['日报', 'Daily'],
  ['周报', 'Weekly'],
  ['月报', 'Monthly'],
  ['季报', 'Quarterly'],
  ['← 返回列表', '← Back to list'],
  ['复制文本', 'Copy text'],
  ['回看态只读；需要删除时返回列表，在对应一行右侧删除。',
    'Archived reports are read-only; to delete one, go back to the list and use the delete button on its row.'],
  ['已删除清单', 'Deleted list'],
  ['还没有生成过报告，在回顾里选好区间和分类后生成',
    'No reports yet. Choose a range and list in Review, then generate one.'],
  ['删除报告', 'Delete report'],
  ['已存入报告', 'Report saved'],
  ['报告已复制到剪贴板', 'Report copied to clipboard'],
  ['复制失败，可手动选择文本', 'Copy failed — select the text manually'],
  // the page's preview desktop, capture box and exit screen
  ['导航', 'Navigation'],
  ['打开主窗口', 'Open main window'],
  ['随手记', 'Quick note'],
  ['随手记一件事，回车保存', 'Jot something down and press Enter'],
  ['已退出', 'The app has quit'],
  ['刷新页面可重新打开预览', 'Reload the page to open the preview again'],
];

export const PHRASES = new Map(PHRASE_ROWS);

// Texts with numbers or values inside, tried in order on the trimmed text.
export const RULES = [
  [/^(\d+) 个清单 · (\d+) 件待办$/, (m) => `${countOf(m[1], 'list')} · ${m[2]} pending`],
  [/^仅留档 · 共 (\d+) 份$/, (m) => `Archive · ${countOf(m[1], 'report')}`],
  [/^回看 · ([\s\S]*)$/, (m) => `Reviewing · ${m[1]}`],
  [/^(\d+) 件待办 · 今天完成 (\d+) 件$/, (m) => `${m[1]} pending · ${m[2]} done today`],
  [/^(\d+) 条$/, (m) => `${m[1]} items`],
  [/^今晨补完 ([\s\S]+)$/, (m) => `Done this morning ${m[1]}`],
  [/^(\d+) 天前$/, (m) => `${m[1]} days ago`],
  [/^已筛选：([\s\S]*)$/, (m) => `Filtered: ${m[1]}`],
  [/^生成于 ([\s\S]*)$/, (m) => `Generated ${m[1]}`],
  [/^创建于 ([\s\S]*)$/, (m) => `Created ${m[1]}`],
  [/^开机自启已开启$/, () => 'Launch at startup enabled'],
  [/^开机自启已关闭$/, () => 'Launch at startup disabled'],
];

// Pieces of composed sentences, replaced everywhere, longest first.
export const SUBSTRINGS = [
  ['本区间完成分布：', 'Completed in this period: '],
  ['已筛选：', 'Filtered: '],
  ['生成于 ', 'Generated '],
  [' · 筛选：', ' · Filter: '],
  ['筛选：', 'Filter: '],
  ['创建于 ', 'Created '],
  ['件待办 · 今天完成 ', ' pending · '],
  ['条记录', ' records'],
].sort((a, b) => b[0].length - a[0].length);

// User content is never translated, nor a toast: its text chose its language
// when it was made and may carry a user's list or task name. Release notes and
// the native side's failure texts come in the interface's language.
export const SKIP_TEXT = 'input,textarea,[contenteditable="true"],.toast-msg,.task-text,.done-text,.tl-text,'
  + '.report-paper,.rep-doc,.gl-row .txt,.carry-row .txt,.list-name,.tab-label,.float-list-name,'
  + '.bar-name,.acct-name,.upd-notes,.upd-msg,code,pre,script,style';
export const SKIP_ATTR = '.task-text,.done-text,.tl-text,.report-paper,.rep-doc,.gl-row .txt,'
  + '.carry-row .txt,.acct-name,code,pre,script,style';
export const ATTRIBUTES = Object.freeze(['title', 'aria-label', 'placeholder', 'data-tip']);

const HAN = /[\u3400-\u9fff\uf900-\ufaff]/;

// The English form of one interface text, or null when nothing changes.
export function translate(text) {
  if (typeof text !== 'string') return null;
  const core = text.trim();
  if (!core || !HAN.test(core)) return null;
  const exact = PHRASES.get(core);
  if (exact !== undefined) return text.replace(core, () => exact);
  for (const [re, to] of RULES) {
    const m = re.exec(core);
    if (m) return text.replace(core, () => to(m));
  }
  let out = text;
  for (const [zh, en] of SUBSTRINGS) {
    if (out.includes(zh)) out = out.split(zh).join(en);
  }
  return out !== text ? out : null;
}
