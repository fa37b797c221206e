// Demonstration data for a first start opened with the demo parameter: three
// lists whose open tasks of today come first, then completed ones spread back
// over about four months, so that every review range has something to show.
// Texts are stored in the interface language when the seed is made.

import { startOfDay, addDays, atTime } from './days.js';
import { firstStartState } from './state.js';

// [Chinese, English, done, day offset, hour, minute, creation offset, creation hour, priority]
const WORK = [
  ['整理本周周报', 'Write up the weekly summary', false, 0, 10, 30, undefined, undefined, true],
  ['回复客户关于报价的邮件', 'Reply to the client about the quote', false, 0, 11, 0],
  ['检查测试环境的部署', 'Check the test environment deployment', false, 0, 14, 0],
  ['更新项目排期表', 'Update the project schedule', false, 0, 15, 30],
  ['准备下周评审材料', 'Prepare material for next week’s review', false, 0, 16, 0],
  ['修复登录页的样式问题', 'Fix the styling issue on the sign-in page', true, 0, 9, 20, -1, 17],
  ['合并昨天的代码评审意见', 'Apply yesterday’s code review comments', true, 0, 8, 40],
  ['写需求变更说明', 'Write the change request note', true, -1, 17, 10],
  ['和设计确认图标方案', 'Agree on the icon set with design', true, -1, 11, 45],
  ['整理接口文档', 'Tidy up the API documentation', true, -2, 16, 5],
  ['跟进发票报销', 'Follow up on the expense claim', true, -3, 10, 15],
  ['清理过期的任务单', 'Close out stale tickets', true, -4, 15, 50],
  ['发布 1.2 版本说明', 'Publish the 1.2 release notes', true, -6, 18, 0],
  ['梳理季度目标', 'Outline the quarter’s goals', true, -7, 9, 30],
  ['给新同事开通账号', 'Set up accounts for the new colleague', true, -9, 14, 20],
  ['压测支付接口', 'Load-test the payment endpoint', true, -12, 20, 10],
  ['修正报表导出的编码', 'Fix the encoding of the report export', true, -14, 13, 0],
  ['更新依赖版本', 'Update dependency versions', true, -17, 11, 30],
  ['复盘线上故障', 'Review the production incident', true, -20, 16, 40],
  ['补充单元测试', 'Add missing unit tests', true, -24, 15, 10],
  ['整理客户反馈清单', 'Sort the customer feedback list', true, -28, 10, 0],
  ['评估新服务器配置', 'Evaluate the new server setup', true, -31, 14, 35],
  ['撰写技术方案', 'Draft the technical proposal', true, -35, 17, 20],
  ['对齐接口字段', 'Align the API fields', true, -40, 11, 5],
  ['迁移旧数据', 'Migrate the old data', true, -45, 19, 0],
  ['优化首页加载速度', 'Speed up the home page', true, -50, 15, 45],
  ['整理会议纪要模板', 'Tidy the meeting notes template', true, -56, 9, 50],
  ['准备年中汇报', 'Prepare the mid-year presentation', true, -62, 16, 30],
  ['更新团队通讯录', 'Update the team directory', true, -68, 10, 25],
  ['审核合同条款', 'Review the contract terms', true, -75, 14, 0],
  ['配置监控告警', 'Configure monitoring alerts', true, -82, 18, 15],
  ['整理知识库目录', 'Organise the knowledge base', true, -90, 11, 40],
  ['完成安全自查', 'Complete the security self-check', true, -98, 15, 0],
  ['归档旧项目文件', 'Archive old project files', true, -106, 17, 30],
  ['制定试用期计划', 'Plan the probation goals', true, -115, 10, 10],
];

const MEET = [
  ['10:00 产品例会', '10:00 product stand-up', false, 0, 10, 0, undefined, undefined, true],
  ['下午和市场部对齐活动', 'Sync with marketing on the campaign this afternoon', false, 0, 15, 0],
  ['预约下周一的面试', 'Book Monday’s interview', false, 0, 16, 30],
  ['准备周会议程', 'Prepare the weekly meeting agenda', false, 0, 17, 0],
  ['晨会同步进度', 'Morning sync on progress', true, 0, 9, 30],
  ['客户需求沟通会', 'Client requirements call', true, -1, 14, 0],
  ['技术评审会', 'Technical review meeting', true, -2, 15, 30],
  ['一对一沟通', 'One-on-one check-in', true, -3, 11, 0],
  ['供应商报价会', 'Supplier pricing meeting', true, -5, 10, 30],
  ['项目启动会', 'Project kick-off', true, -8, 9, 45],
  ['季度复盘会', 'Quarterly retrospective', true, -11, 16, 0],
  ['面试后端候选人', 'Interview a backend candidate', true, -15, 14, 30],
  ['跨部门协调会', 'Cross-team coordination', true, -19, 10, 0],
  ['设计评审', 'Design review', true, -23, 15, 0],
  ['培训分享会', 'Team training', true, -29, 16, 30],
  ['预算讨论', 'Budget discussion', true, -34, 11, 15],
  ['版本发布评审', 'Release review', true, -41, 17, 0],
  ['客户回访电话', 'Client follow-up call', true, -48, 10, 45],
  ['团队月会', 'Monthly team meeting', true, -55, 15, 30],
  ['合同谈判', 'Contract negotiation', true, -63, 14, 0],
  ['年度规划会', 'Annual planning', true, -72, 9, 30],
  ['安全培训', 'Security training', true, -81, 16, 0],
  ['招聘需求会', 'Hiring needs meeting', true, -93, 11, 0],
  ['数据分析分享', 'Data analysis share-out', true, -104, 15, 15],
  ['新人欢迎会', 'Welcome meeting for new staff', true, -117, 10, 0],
];

const LIFE = [
  ['买牛奶和鸡蛋', 'Buy milk and eggs', false, 0, 18, 30],
  ['给妈妈打电话', 'Call Mum', false, 0, 20, 0, undefined, undefined, true],
  ['预约周末的体检', 'Book the weekend health check', false, 0, 12, 0],
  ['交这个月的水电费', 'Pay this month’s utility bills', false, 0, 19, 0],
  ['晨跑 3 公里', 'Morning run, 3 km', true, 0, 7, 10],
  ['取快递', 'Pick up the parcel', true, -1, 19, 20],
  ['整理衣柜', 'Sort out the wardrobe', true, -2, 21, 0],
  ['给植物浇水', 'Water the plants', true, -3, 8, 0],
  ['读完一章书', 'Finish a chapter of the book', true, -5, 22, 10],
  ['洗车', 'Wash the car', true, -7, 10, 30],
  ['续订视频会员', 'Renew the streaming subscription', true, -10, 20, 40],
  ['修理自行车', 'Fix the bike', true, -13, 16, 0],
  ['准备朋友的生日礼物', 'Get a birthday present for a friend', true, -18, 19, 30],
  ['打扫厨房', 'Clean the kitchen', true, -22, 11, 0],
  ['换季收纳', 'Put away the winter clothes', true, -27, 15, 20],
  ['去银行办卡', 'Open the bank card', true, -33, 10, 0],
  ['学做一道新菜', 'Cook a new dish', true, -39, 18, 45],
  ['预约理发', 'Book a haircut', true, -46, 13, 30],
  ['更新简历', 'Update the CV', true, -53, 21, 15],
  ['整理相册', 'Sort the photo album', true, -61, 20, 0],
  ['检查保险到期日', 'Check when the insurance expires', true, -70, 9, 40],
  ['买新的台灯', 'Buy a new desk lamp', true, -79, 17, 10],
  ['家庭聚餐', 'Family dinner', true, -88, 19, 0],
  ['清理邮箱', 'Clear out the inbox', true, -99, 22, 0],
  ['办理图书证', 'Get a library card', true, -112, 14, 30],
];

const DEMO_LISTS = [
  { key: 'work', zh: '工作', en: 'Work', color: '#FF7156', lastUsed: 3, rows: WORK },
  { key: 'meet', zh: '会议', en: 'Meetings', color: '#7C9BE8', lastUsed: 2, rows: MEET },
  { key: 'life', zh: '生活', en: 'Life', color: '#EFB057', lastUsed: 1, rows: LIFE },
];

export const DEMO_ROWS = DEMO_LISTS.map((l) => ({ key: l.key, rows: l.rows }));

// One demo task. Times later than now are brought back to now, so that
// nothing counts as created or completed in the future.
function demoTask(id, row, today0, now, en) {
  const [zh, english, done, d, h, m, cd, ch, prio] = row;
  const completedAt = done ? Math.min(now, atTime(addDays(today0, d), h, m)) : null;
  let createdAt = atTime(addDays(today0, cd === undefined ? d : cd), ch === undefined ? Math.max(6, h - 2) : ch, m);
  createdAt = Math.min(createdAt, completedAt === null ? now : completedAt);
  return {
    id, text: en ? english : zh, done, prio: !done && prio === true,
    prioAt: !done && prio === true ? createdAt : null, createdAt, completedAt,
    archivedAt: done && completedAt < today0 ? completedAt + 24 * 3600000 : null,
    deferredOn: null, carriedOn: null, anchor: false,
  };
}

// The first-start state filled with the three demo lists.
export function demoState(now, en) {
  const state = firstStartState(now, en);
  const today0 = startOfDay(now);
  let n = 0;
  state.lists = {};
  for (const l of DEMO_LISTS) {
    state.lists[l.key] = {
      key: l.key, name: en ? l.en : l.zh, color: l.color, lastUsed: l.lastUsed,
      tasks: l.rows.map((row) => demoTask('t' + ++n, row, today0, now, en)),
    };
  }
  state.listOrder = DEMO_LISTS.map((l) => l.key);
  state.useTick = 3;
  return state;
}


