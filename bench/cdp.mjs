// Debian's Chromium driven over its DevTools pipe by a client of our own,
// for the benchmarks that time the page itself. Playwright turns on the
// protocol's Network domain for every page, and the inspector then decodes
// every answer body a second time in the page's process: a few megabytes of
// chronicle cost a couple of hundred milliseconds that the desktop window
// never pays. This client enables only Page (to know when a document
// commits), and speaks Runtime, Input, Emulation and Target as it needs them.
//
// Messages on the pipe are JSON texts, each ended by a NUL byte: the browser
// reads ours on its descriptor 3 and writes its own on descriptor 4.
import { spawn } from "node:child_process";

// The switches Playwright launches Chromium with (headless), as the browser
// tests run it, so that the page lays out, hovers and schedules its timers
// as it does there.
const DRIVER_ARGS = [
  "--disable-field-trial-config",
  "--disable-background-timer-throttling",
  "--disable-backgrounding-occluded-windows",
  "--disable-back-forward-cache",
  "--disable-breakpad",
  "--disable-client-side-phishing-detection",
  "--disable-component-extensions-with-background-pages",
  "--no-default-browser-check",
  "--disable-default-apps",
  "--disable-dev-shm-usage",
  "--disable-extensions",
  "--disable-features=AvoidUnnecessaryBeforeUnloadCheckSync,BoundaryEventDispatchTracksNodeRemoval," +
    "DestroyProfileOnBrowserClose,DialMediaRouteProvider,GlobalMediaControls,HttpsUpgrades,LensOverlay," +
    "MediaRouter,PaintHolding,ThirdPartyStoragePartitioning,Translate,AutoDeElevate,RenderDocument,OptimizationHints",
  "--allow-pre-commit-input",
  "--disable-hang-monitor",
  "--disable-ipc-flooding-protection",
  "--disable-popup-blocking",
  "--disable-prompt-on-repost",
  "--disable-renderer-backgrounding",
  "--force-color-profile=srgb",
  "--metrics-recording-only",
  "--password-store=basic",
  "--use-mock-keychain",
  "--no-service-autorun",
  "--disable-search-engine-choice-screen",
  "--enable-unsafe-swiftshader",
  "--hide-scrollbars",
  "--mute-audio",
  "--blink-settings=primaryHoverType=2,availableHoverTypes=2,primaryPointerType=4,availablePointerTypes=4",
];

// How long one protocol call may take before the run is given up.
const CALL_LIMIT_MS = 120_000;

// Keys as the Input domain wants them.
const KEYS = {
  Enter: { key: "Enter", code: "Enter", windowsVirtualKeyCode: 13, text: "\r" },
  Escape: { key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 },
};

class Connection {
  constructor(child) {
    this.child = child;
    this.writer = child.stdio[3];
    this.nextId = 1;
    this.calls = new Map();
    this.listeners = new Set();
    this.closed = null;
    let pending = [];
    child.stdio[4].on("data", (chunk) => {
      let start = 0;
      for (
        let end = chunk.indexOf(0);
        end >= 0;
        end = chunk.indexOf(0, start)
      ) {
        pending.push(chunk.subarray(start, end));
        this.dispatch(JSON.parse(Buffer.concat(pending).toString("utf8")));
        pending = [];
        start = end + 1;
      }
      if (start < chunk.length) pending.push(chunk.subarray(start));
    });
    child.once("exit", (code, signal) => {
      this.closed = new Error(`chromium ended (${signal ?? code})`);
      for (const { reject } of this.calls.values()) reject(this.closed);
      this.calls.clear();
    });
  }

  dispatch(message) {
    if (message.id === undefined) {
      for (const listener of this.listeners) listener(message);
      return;
    }
    const call = this.calls.get(message.id);
    if (!call) return;
    this.calls.delete(message.id);
    clearTimeout(call.timer);
    if (message.error)
      call.reject(new Error(`${call.method}: ${message.error.message}`));
    else call.resolve(message.result);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(this.closed);
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.calls.delete(id);
        reject(new Error(`${method}: no answer within ${CALL_LIMIT_MS} ms`));
      }, CALL_LIMIT_MS);
      this.calls.set(id, { method, resolve, reject, timer });
      this.writer.write(
        JSON.stringify({ id, method, params, sessionId }) + "\0",
      );
    });
  }

  // The first event `match` accepts, within `limitMs`.
  event(match, limitMs) {
    return new Promise((resolve, reject) => {
      const done = (fn, value) => {
        this.listeners.delete(listener);
        clearTimeout(timer);
        fn(value);
      };
      const listener = (m) => match(m) && done(resolve, m);
      const timer = setTimeout(
        () => done(reject, new Error(`no event within ${limitMs} ms`)),
        limitMs,
      );
      this.listeners.add(listener);
    });
  }
}

// An answer whose document went away while it was worked out: the call is
// made again in the document that took its place.
const lostDocument = (e) =>
  /context was destroyed|Cannot find (default )?execution context|Inspected target navigated/.test(
    e.message,
  );

/**
 * A tab of its own browser context.
 */
export class Page {
  constructor(connection, targetId, sessionId) {
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
  }

  send(method, params) {
    return this.connection.send(method, params, this.sessionId);
  }

  // Goes to `url` and answers once the new document has committed.
  async goto(url, limitMs) {
    const committed = this.connection.event(
      (m) =>
        m.sessionId === this.sessionId &&
        m.method === "Page.frameNavigated" &&
        !m.params.frame.parentId,
      limitMs,
    );
    const { errorText } = await this.send("Page.navigate", { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await committed;
  }

  // `fn(arg)` in the page, awaited there; its value as JSON.
  evaluate(fn, arg) {
    return this.run(`(${fn})(${JSON.stringify(arg ?? null)})`);
  }

  async run(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails) {
      const text =
        exceptionDetails.exception?.description ?? exceptionDetails.text;
      throw new Error(`in the page: ${text}`);
    }
    return result.value;
  }

  // The first truthy value of `fn(arg)`, tried at every frame, within `limitMs`.
  async waitFor(fn, arg, limitMs) {
    const poll = async (test, arg, limitMs) => {
      const started = performance.now();
      for (;;) {
        const value = test(arg);
        if (value) return value;
        if (performance.now() - started > limitMs)
          throw new Error("not within " + limitMs + " ms");
        await new Promise((r) => requestAnimationFrame(r));
      }
    };
    const until = Date.now() + limitMs;
    for (;;) {
      const left = Math.max(0, until - Date.now());
      try {
        return await this.run(
          `(${poll})((${fn}), ${JSON.stringify(arg ?? null)}, ${left})`,
        );
      } catch (e) {
        if (!lostDocument(e) || Date.now() > until) throw e;
      }
    }
  }

  // A click in the middle of the element, as a pointer would give it, once
  // it is in the window (scrolled to if need be) and nothing covers that point.
  async click(selector, limitMs) {
    const at = await this.waitFor(
      (selector) => {
        const el = document.querySelector(selector);
        if (!el) return null;
        let r = el.getBoundingClientRect();
        if (
          r.top < 0 ||
          r.left < 0 ||
          r.bottom > innerHeight ||
          r.right > innerWidth
        ) {
          el.scrollIntoView({ block: "center", inline: "center" });
          r = el.getBoundingClientRect();
        }
        const x = r.left + r.width / 2;
        const y = r.top + r.height / 2;
        const hit = document.elementFromPoint(x, y);
        return r.width > 0 && hit && el.contains(hit) ? { x, y } : null;
      },
      selector,
      limitMs,
    );
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", ...at });
    await this.send("Input.dispatchMouseEvent", {
      type: "mousePressed",
      ...at,
      button: "left",
      clickCount: 1,
    });
    await this.send("Input.dispatchMouseEvent", {
      type: "mouseReleased",
      ...at,
      button: "left",
      clickCount: 1,
    });
  }

  async focus(selector, limitMs) {
    await this.waitFor(
      (selector) => {
        const el = document.querySelector(selector);
        el?.focus();
        return !!el && document.activeElement === el;
      },
      selector,
      limitMs,
    );
  }

  // The field's text replaced by `text`, typed in one input event.
  async fill(selector, text, limitMs) {
    await this.focus(selector, limitMs);
    await this.evaluate(() => document.activeElement.select());
    await this.send("Input.insertText", { text });
  }

  async press(selector, name, limitMs) {
    await this.focus(selector, limitMs);
    const { text, ...key } = KEYS[name];
    const down = text
      ? { type: "keyDown", text, unmodifiedText: text }
      : { type: "rawKeyDown" };
    await this.send("Input.dispatchKeyEvent", { ...down, ...key });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  }

  close() {
    return this.connection.send("Target.closeTarget", {
      targetId: this.targetId,
    });
  }
}

/**
 * A browser context of its own (its own storage), every page of it with the
 * same window size, language and script run before the page's own.
 */
export class Context {
  constructor(connection, id, options) {
    this.connection = connection;
    this.id = id;
    this.options = options;
  }

  async newPage() {
    const { targetId } = await this.connection.send("Target.createTarget", {
      url: "about:blank",
      browserContextId: this.id,
    });
    const { sessionId } = await this.connection.send("Target.attachToTarget", {
      targetId,
      flatten: true,
    });
    const page = new Page(this.connection, targetId, sessionId);
    const { width, height, locale, initScript, userAgent } = this.options;
    await Promise.all([
      page.send("Page.enable"),
      page.send("Page.addScriptToEvaluateOnNewDocument", {
        source: `(${initScript})()`,
      }),
      page.send("Emulation.setDeviceMetricsOverride", {
        width,
        height,
        deviceScaleFactor: 1,
        mobile: false,
      }),
      page.send("Emulation.setFocusEmulationEnabled", { enabled: true }),
      page.send("Emulation.setLocaleOverride", { locale }),
      page.send("Emulation.setUserAgentOverride", {
        userAgent,
        acceptLanguage: locale,
      }),
    ]);
    return page;
  }

  close() {
    return this.connection.send("Target.disposeBrowserContext", {
      browserContextId: this.id,
    });
  }
}

/**
 * Starts Chromium with `args` and a profile in `userDataDir`.
 */
export async function launch({ executablePath, args, env, userDataDir }) {
  const child = spawn(
    executablePath,
    [
      ...DRIVER_ARGS,
      ...args,
      `--user-data-dir=${userDataDir}`,
      "--remote-debugging-pipe",
      "--no-startup-window",
    ],
    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], env },
  );
  const connection = new Connection(child);
  const version = await connection.send("Browser.getVersion");
  const userAgent = version.userAgent.replace("HeadlessChrome/", "Chrome/");
  return {
    async newContext({ width, height, locale, initScript }) {
      const { browserContextId } = await connection.send(
        "Target.createBrowserContext",
        {},
      );
      return new Context(connection, browserContextId, {
        width,
        height,
        locale,
        initScript,
        userAgent,
      });
    },
    async close() {
      const exited = new Promise((r) =>
        connection.closed ? r() : child.once("exit", r),
      );
      await connection.send("Browser.close").catch(() => {});
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}
