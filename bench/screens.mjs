// Crónica and Tareas with the data the screens show after a year (2,000
// tasks, 500 routines, 10,000 diary entries: 12,000 chronicle entries),
// against the same screens on an empty data folder, in Debian's headless
// Chromium against the dev host, driven over its DevTools pipe without the
// network inspector (bench/cdp.mjs). Runs of the two folders alternate; each
// figure is the median of its runs, printed beside the empty folder's.
//
//   node bench/screens.mjs DEVHOST BENCH_DATA      (NUVEL_BENCH_QUICK=1: one run)
//
// A screen is interactive once its frame is there, the list it reads has
// been answered and drawn, no call is in flight, and the page's main thread
// has gone a second without a long task: the time is that of the last long
// task's end, or of the first frame showing the list when that comes later.
// The long-task total counts from the start of the navigation (or of the
// action) to that moment. A task typed behind 320 priority tasks (the folder
// is given as many) counts until it is drawn in the window, above the
// capture bar, and 10 s when it is not by then.
import { spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "./cdp.mjs";
import { CHROMIUM_ARGS, startDevhost } from "./devhost.mjs";

const [devhostPath, benchDataPath] = process.argv.slice(2);
if (!devhostPath || !benchDataPath) {
  console.error("usage: node bench/screens.mjs DEVHOST BENCH_DATA");
  process.exit(2);
}
const quick =
  !!process.env.NUVEL_BENCH_QUICK && process.env.NUVEL_BENCH_QUICK !== "0";
// Two runs of each folder at least, a third while the first took less than
// the budget: on a busy machine a run with data can take minutes.
const [MIN_RUNS, MAX_RUNS, BUDGET_MS] = quick ? [1, 1, 0] : [2, 3, 150_000];
const QUIET_MS = 1000;
const LIMIT_MS = 90_000;

const scratch = mkdtempSync(join(tmpdir(), "nuvel-screens-bench-"));
const cleanup = () => rmSync(scratch, { recursive: true, force: true });
process.on("exit", cleanup);

function makeFolder(profile) {
  const dir = join(scratch, "pristine-" + profile);
  const made = spawnSync(benchDataPath, [profile, dir], { encoding: "utf8" });
  if (made.status !== 0)
    throw new Error(`nuvel-bench-data ${profile}: ${made.stderr}`);
  process.stdout.write(made.stdout);
  return dir;
}

// Runs in the page before its own scripts: counts the long tasks and the
// calls to the dev host, keeps the page's uncaught errors, and stands in for
// the desktop's notification bridge as the browser tests do.
function instrument() {
  const bench = { longTasks: [], calls: [], pending: 0, errors: [] };
  Object.defineProperty(window, "__bench", { value: bench });
  window.addEventListener("error", (e) =>
    bench.errors.push(String(e.error?.message ?? e.message)),
  );
  window.addEventListener("unhandledrejection", (e) =>
    bench.errors.push(String(e.reason?.message ?? e.reason)),
  );
  const keep = (entries) => {
    for (const e of entries)
      bench.longTasks.push([e.startTime, e.startTime + e.duration]);
  };
  const observer = new PerformanceObserver((list) => keep(list.getEntries()));
  observer.observe({ type: "longtask", buffered: true });
  // The observer reports a long task some time after it ended; a reader that
  // must not miss one takes the waiting entries first.
  bench.flush = () => keep(observer.takeRecords());
  const fetchFn = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url =
      typeof input === "string"
        ? input
        : input instanceof URL
          ? input.href
          : input.url;
    const match = /\/__invoke\/([^?#]+)/.exec(url);
    if (!match) return fetchFn(input, init);
    const call = {
      name: decodeURIComponent(match[1]),
      start: performance.now(),
      end: 0,
    };
    bench.calls.push(call);
    bench.pending++;
    const settle = () => {
      bench.pending--;
      call.end = performance.now();
    };
    // A call has ended once the page has its answer's body, not its headers.
    return fetchFn(input, init).then(
      (r) => {
        for (const method of ["text", "json"]) {
          const read = r[method].bind(r);
          r[method] = () => read().finally(settle);
        }
        return r;
      },
      (e) => {
        settle();
        throw e;
      },
    );
  };
  const plugin = (name, args) =>
    fetchFn("/__plugin/" + encodeURIComponent(name), {
      method: "POST",
      body: JSON.stringify(args),
    }).then((r) => r.json());
  class Notification {
    constructor(title, options) {
      plugin("notification|notify", {
        options: { title: String(title), body: String(options?.body ?? "") },
      });
    }
    static get permission() {
      return "default";
    }
    static requestPermission() {
      return plugin("notification|request_permission", {}).then((a) => a.ok);
    }
  }
  Object.defineProperty(window, "Notification", {
    value: Notification,
    writable: true,
    configurable: true,
  });
}

// What marks each screen's list as drawn; the list command must have been
// answered after `since`.
const SCREENS = {
  registro: { list: "list_activity", shown: "[data-entry], .empty" },
  tareas: { list: "list_tasks", shown: "li.task, .empty" },
  vuro: { list: "list_tasks", shown: 'main[data-screen="vuro"]' },
};

// Waits until the screen is interactive (see the top) and answers
// {ms, longTaskMs, nodes, elements}, times counted from `since` (page time).
async function interactive(page, screen, since, extra = null) {
  const { list, shown } = SCREENS[screen];
  const drawn = await page.waitFor(
    ({ screen, list, shown, since, extra }) => {
      const b = window.__bench;
      if (!b) return false;
      const answered = b.calls.some(
        (c) => c.name === list && c.start >= since && c.end > 0,
      );
      if (
        !answered ||
        b.pending > 0 ||
        !document.querySelector(`main[data-screen="${screen}"]`)
      )
        return false;
      if (!document.querySelector(shown)) return false;
      // A task with this text shown, or this task gone.
      if (
        extra?.text &&
        ![...document.querySelectorAll("li.task .task-text")].some(
          (e) => e.textContent === extra.text,
        )
      )
        return false;
      if (
        extra?.gone &&
        document.querySelector(`li.task[data-task="${extra.gone}"]`)
      )
        return false;
      return performance.now();
    },
    { screen, list, shown, since, extra },
    LIMIT_MS,
  );
  return settle(page, since, drawn);
}

// The moment the main thread has been free of long tasks for QUIET_MS.
async function settle(page, since, drawn) {
  return page.evaluate(
    async ({ since, drawn, quietMs, limitMs }) => {
      const b = window.__bench;
      const lastEnd = () => {
        b.flush();
        return b.longTasks.reduce((m, [, end]) => Math.max(m, end), 0);
      };
      const started = performance.now();
      while (
        performance.now() - Math.max(lastEnd(), drawn) < quietMs &&
        performance.now() - started < limitMs
      )
        await new Promise((r) => setTimeout(r, 100));
      const end = Math.max(lastEnd(), drawn);
      const longTaskMs = b.longTasks
        .filter(([start]) => start >= since - 1 && start <= end)
        .reduce((sum, [start, stop]) => sum + (stop - start), 0);
      let nodes = 0;
      for (
        const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
        walker.nextNode();
      )
        nodes++;
      return {
        ms: end - since,
        longTaskMs,
        nodes,
        elements: document.getElementsByTagName("*").length,
      };
    },
    { since, drawn, quietMs: QUIET_MS, limitMs: LIMIT_MS },
  );
}

const now = (page) => page.evaluate(() => performance.now());

// Calls a command of the dev host the page talks to.
async function command(origin, name, args = {}) {
  const reply = await (
    await fetch(`${origin}/__invoke/${name}`, {
      method: "POST",
      body: JSON.stringify(args),
    })
  ).json();
  if (!("ok" in reply)) throw new Error(`${name}: ${reply.err}`);
  return reply.ok;
}

// Makes the folder hold `n` open priority tasks, adding tasks where it has
// too few open ones.
async function withPriorityTasks(origin, n) {
  const open = (await command(origin, "list_tasks")).filter(
    (t) => !t.done && !t.es_vuro,
  );
  let have = open.filter((t) => t.prioridad).length;
  for (const t of open) {
    if (have >= n) return;
    if (t.prioridad || t.pospuesta) continue;
    await command(origin, "set_priority", { id: t.id, value: true });
    have++;
  }
  while (have < n) {
    const t = await command(origin, "add_task", { text: `prioritaria ${have}` });
    await command(origin, "set_priority", { id: t.id, value: true });
    have++;
  }
}

// The moment (from `since`) the task with this text is drawn within the
// window, above the capture bar; SEEN_LIMIT_MS when it is not by then.
const SEEN_LIMIT_MS = 10_000;
async function inView(page, text, since) {
  try {
    const at = await page.waitFor(
      (text) => {
        const row = [...document.querySelectorAll("li.task")].find(
          (li) => li.querySelector(".task-text")?.textContent === text,
        );
        if (!row) return false;
        const r = row.getBoundingClientRect();
        const bar =
          document.querySelector(".composer")?.getBoundingClientRect().top ??
          innerHeight;
        return r.top >= 0 && r.bottom <= bar && performance.now();
      },
      text,
      SEEN_LIMIT_MS,
    );
    return { ms: at - since };
  } catch {
    return { ms: SEEN_LIMIT_MS };
  }
}

// One run on one data folder: every figure of the table, from fresh pages.
async function oneRun(browser, pristine) {
  const dataDir = join(scratch, "run-" + Math.random().toString(36).slice(2));
  cpSync(pristine, dataDir, { recursive: true });
  const { child, origin } = await startDevhost(devhostPath, dataDir);
  const context = await browser.newContext({
    locale: "en-US",
    width: 600,
    height: 760,
    initScript: instrument,
  });
  const errors = [];
  const open = async (path) => {
    const page = await context.newPage();
    await page.goto(origin + path, LIMIT_MS);
    return page;
  };
  const close = async (page, path) => {
    for (const e of await page.evaluate(() => window.__bench.errors))
      errors.push(`${path}: ${e}`);
    await page.close();
  };
  const result = {};
  try {
    // Crónica opened directly.
    let page = await open("/registro");
    result.cronica = await interactive(page, "registro", 0);
    await close(page, "/registro");

    // Crónica from Inicio, through its icon in the navigation row.
    page = await open("/");
    await interactive(page, "vuro", 0);
    const clicked = await page.evaluate(() => {
      const at = performance.now();
      document.querySelector('a[href="/registro"]').click();
      return at;
    });
    result.fromInicio = await interactive(page, "registro", clicked);
    await close(page, "/");

    // Tareas, then a task added through the capture bar and finished from its menu.
    page = await open("/bandeja");
    result.tareas = await interactive(page, "tareas", 0);
    const text =
      "Comprar pilas para el mando " + Math.floor(Math.random() * 1e6);
    await page.fill(".cap-input", text, LIMIT_MS);
    let since = await now(page);
    await page.press(".cap-input", "Enter", LIMIT_MS);
    result.add = await interactive(page, "tareas", since, { text });
    // The line keeps the focus for the next capture; Escape lets go of it.
    await page.press(".cap-input", "Escape", LIMIT_MS);
    const id = await page.waitFor(
      (text) =>
        !document.querySelector(".cap-backdrop") &&
        [...document.querySelectorAll("li.task")].find((li) =>
          li.querySelector(".task-text")?.textContent.includes(text),
        )?.dataset.task,
      text,
      LIMIT_MS,
    );
    since = await now(page);
    await page.click(`li.task[data-task="${id}"] .task-btn`, LIMIT_MS);
    const menuShown = await page.waitFor(
      (id) =>
        document.querySelector(`li.menu[data-menu="${id}"]`) &&
        performance.now(),
      id,
      LIMIT_MS,
    );
    result.menu = await settle(page, since, menuShown);
    since = await now(page);
    await page.click(
      `li.menu[data-menu="${id}"] [data-action="done"]`,
      LIMIT_MS,
    );
    result.finish = await interactive(page, "tareas", since, { gone: id });
    await close(page, "/bandeja");

    // A task typed on Tareas behind 320 priority tasks: until the user sees it.
    await withPriorityTasks(origin, 320);
    page = await open("/bandeja");
    await interactive(page, "tareas", 0);
    const behind = "Llamar al técnico " + Math.floor(Math.random() * 1e6);
    await page.fill(".cap-input", behind, LIMIT_MS);
    since = await now(page);
    await page.press(".cap-input", "Enter", LIMIT_MS);
    result.seen = await inView(page, behind, since);
    await close(page, "/bandeja");
  } finally {
    await context.close();
    child.kill();
    await new Promise((r) => child.once("exit", r));
    rmSync(dataDir, { recursive: true, force: true });
  }
  if (errors.length) throw new Error("page errors: " + errors.join("; "));
  return result;
}

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2
    ? v[(v.length - 1) / 2]
    : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

const folders = { data: makeFolder("screens"), empty: makeFolder("empty") };
mkdirSync(join(scratch, "xdg"), { recursive: true });
const browser = await launch({
  executablePath: "/usr/bin/chromium",
  args: CHROMIUM_ARGS,
  env: { ...process.env, XDG_CONFIG_HOME: join(scratch, "xdg"), HOME: scratch },
  userDataDir: join(scratch, "profile"),
});
const results = { data: [], empty: [] };
const load = [loadavg()[0]];
try {
  const started = Date.now();
  for (
    let run = 0;
    run < MAX_RUNS && (run < MIN_RUNS || Date.now() - started < BUDGET_MS);
    run++
  ) {
    for (const kind of run % 2 ? ["empty", "data"] : ["data", "empty"]) {
      const r = await oneRun(browser, folders[kind]);
      results[kind].push(r);
      console.log(
        `run ${run + 1} ${kind.padEnd(5)}  Crónica ${r.cronica.ms.toFixed(0)} ms (${r.cronica.elements} elements, ` +
          `${r.cronica.longTaskMs.toFixed(0)} ms long tasks), from Inicio ${r.fromInicio.ms.toFixed(0)} ms, ` +
          `Tareas ${r.tareas.ms.toFixed(0)} ms (${r.tareas.elements} elements), add ${r.add.ms.toFixed(0)} ms, ` +
          `menu ${r.menu.ms.toFixed(0)} ms, finish ${r.finish.ms.toFixed(0)} ms, ` +
          `in view behind priority tasks ${r.seen.ms.toFixed(0)} ms`,
      );
      load.push(loadavg()[0]);
    }
  }
} finally {
  await browser.close();
}

const rows = [
  ["Crónica interactive", "cronica", "ms", "<= 1.5x"],
  ["  its DOM elements", "cronica", "elements", ""],
  ["  all its nodes (text too)", "cronica", "nodes", ""],
  ["  its long tasks", "cronica", "longTaskMs", ""],
  ["opening Crónica from Inicio", "fromInicio", "ms", "<= 2x"],
  ["  its long tasks", "fromInicio", "longTaskMs", ""],
  ["Tareas interactive", "tareas", "ms", "<= 1.5x"],
  ["  its DOM elements", "tareas", "elements", ""],
  ["  all its nodes (text too)", "tareas", "nodes", ""],
  ["  its long tasks", "tareas", "longTaskMs", ""],
  ["adding a task on Tareas", "add", "ms", "<= 1.5x"],
  ["opening a task's menu", "menu", "ms", ""],
  ["finishing a task on Tareas", "finish", "ms", "<= 1.5x"],
  ["a task typed behind 320 priority ones, in view", "seen", "ms", "at once"],
];
console.log(
  `\nmedian of ${results.data.length} interleaved runs (load average ${Math.min(...load).toFixed(1)}-${Math.max(...load).toFixed(1)})`,
);
console.log(
  `${"".padEnd(30)} ${"data".padStart(10)} ${"empty".padStart(10)} ${"ratio".padStart(8)}  goal`,
);
for (const [label, measure, field, goal] of rows) {
  const d = median(results.data.map((r) => r[measure][field]));
  const e = median(results.empty.map((r) => r[measure][field]));
  const unit = field === "nodes" || field === "elements" ? "" : " ms";
  const ratio = e > 0 ? (d / e).toFixed(2) + "x" : "-";
  console.log(
    `${label.padEnd(30)} ${(d.toFixed(0) + unit).padStart(10)} ${(e.toFixed(0) + unit).padStart(10)} ${ratio.padStart(8)}  ${goal}`,
  );
}
