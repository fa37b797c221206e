.pragma library

// Local-calendar arithmetic of the card's reminder dialog and plan panel.
// Every function takes "now" as an argument: the task model's clock decides,
// never the system clock. Months are 1-based (1 = January).

const minuteMs = 60000

function startOfDay(ms) {
    const d = new Date(ms)
    return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime()
}

// The start of the next calendar day. Date + 1 rather than + 24 hours, so a
// day with a daylight-saving change still ends at midnight.
function tomorrowStart(nowMs) {
    const d = new Date(nowMs)
    return new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime()
}

function sameDay(a, b) {
    return startOfDay(a) === startOfDay(b)
}

// Today at hour:minute, seconds 0.
function todayAt(nowMs, hour, minute) {
    const d = new Date(nowMs)
    return new Date(d.getFullYear(), d.getMonth(), d.getDate(), hour, minute, 0, 0).getTime()
}

function validTime(hour, minute) {
    return Number.isInteger(hour) && Number.isInteger(minute)
        && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59
}

// "HH:mm" split at the colon; a part that is not a number in range is 0.
function parseTime(text) {
    const parts = String(text === undefined || text === null ? "" : text).split(":")
    function part(s, max) {
        const v = String(s === undefined ? "" : s).trim()
        if (!/^[0-9]+$/.test(v))
            return 0
        const n = Number(v)
        return n <= max ? n : 0
    }
    return { hour: part(parts[0], 23), minute: part(parts[1], 59) }
}

// Half an hour from now, seconds dropped and minutes rounded up to a multiple
// of five; 23:55 when that would reach into tomorrow.
function suggestedTime(nowMs) {
    const late = { hour: 23, minute: 55 }
    const t = new Date(nowMs + 30 * minuteMs)
    if (!sameDay(t.getTime(), nowMs))
        return late
    t.setSeconds(0, 0)
    const m = t.getMinutes()
    if (m % 5 !== 0)
        t.setMinutes(m + 5 - m % 5)
    if (!sameDay(t.getTime(), nowMs))
        return late
    return { hour: t.getHours(), minute: t.getMinutes() }
}

// The time a number of minutes from now, or null when that is another day.
function quickTime(nowMs, minutes) {
    const t = new Date(nowMs + minutes * minuteMs)
    if (!sameDay(t.getTime(), nowMs))
        return null
    return { hour: t.getHours(), minute: t.getMinutes() }
}

function twoDigits(n) {
    return (n < 10 ? "0" : "") + n
}

// The day a plan goes to: the chosen day when it is tomorrow or later, else
// tomorrow (also when nothing is chosen yet).
function planDay(chosenMs, nowMs) {
    const tomorrow = tomorrowStart(nowMs)
    return chosenMs >= tomorrow ? startOfDay(chosenMs) : tomorrow
}

const weekdaysZh = ["周日", "周一", "周二", "周三", "周四", "周五", "周六"]
const weekdaysEn = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]

// The date chip's label: "Tomorrow" or the month and day, then the weekday.
function dayText(chosenMs, nowMs, english) {
    const dayMs = planDay(chosenMs, nowMs)
    const d = new Date(dayMs)
    let head
    if (dayMs === tomorrowStart(nowMs))
        head = english ? "Tomorrow" : "明天"
    else if (english)
        head = (d.getMonth() + 1) + "/" + d.getDate()
    else
        head = (d.getMonth() + 1) + "月" + d.getDate() + "日"
    return head + " " + (english ? weekdaysEn : weekdaysZh)[d.getDay()]
}

function monthTitle(year, month, english) {
    const shown = month + 1
    return english ? year + "-" + shown : year + "年" + shown + "月"
}

// The month (0-11) a number of months away; the year rolls over.
function stepMonth(year, month, delta) {
    const index = year * 12 + month + delta
    return { year: Math.floor(index / 12), month: index - Math.floor(index / 12) * 12 }
}

// The 42 cells of a month grid (month 0-11), Monday first. Cells outside the month have
// day 0. A day is selectable from tomorrow on.
function monthCells(year, month, nowMs, chosenMs) {
    const lead = (new Date(year, month, 1).getDay() + 6) % 7
    const days = new Date(year, month + 1, 0).getDate()
    const today = startOfDay(nowMs)
    const tomorrow = tomorrowStart(nowMs)
    const chosen = planDay(chosenMs, nowMs)
    const cells = []
    for (let i = 0; i < 42; ++i) {
        const day = i - lead + 1
        if (day < 1 || day > days) {
            cells.push({ day: 0, dayMs: 0, selectable: false, today: false, chosen: false })
            continue
        }
        const ms = new Date(year, month, day).getTime()
        cells.push({ day: day, dayMs: ms, selectable: ms >= tomorrow,
                     today: ms === today, chosen: ms === chosen })
    }
    return cells
}
