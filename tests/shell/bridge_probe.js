// Run in the page of window `main` by nuvel-shell-probe, as the body of an
// async function; answers one JSON text. __OWN_CALLS__ and __FORBIDDEN__ are
// filled in by desktop_test.py.
const bridge = window.__NUVEL_BRIDGE__;
const outcome = async (promise) => {
  try { return ['ok', await promise]; } catch (e) { return ['err', e]; }
};
const result = { own: [], plugins: {}, page: {} };

for (const [name, args] of __OWN_CALLS__) {
  const [kind, value] = await outcome(bridge.invoke(name, args));
  result.own.push({ [kind]: String(JSON.stringify(value)) });
}

const forbidden = __FORBIDDEN__;
const plugins = {
  set_title: ['plugin:window|set_title', { label: 'main', value: 'x' }],
  fs_remove: ['plugin:fs|remove', { path: forbidden }],
  open_file_url: ['plugin:opener|open_url', { url: 'file:///etc/passwd' }],
  open_mail: ['plugin:opener|open_url', { url: 'mailto:nadie@example.org' }],
  read_data_file: ['plugin:fs|read_text_file', { path: forbidden }],
  write_data_file: ['plugin:fs|write_text_file', { path: forbidden, contents: 'x' }],
  scope_name: ['plugin:fs|scope-app-index', {}],
  permission: ['plugin:notification|is_permission_granted', {}],
  attention: ['plugin:window|request_user_attention', { label: 'main', value: { type: 'Critical' } }],
  notify: ['plugin:notification|notify', { options: { title: 'Nuvel', body: 'prueba' } }],
  after_notify: ['plugin:window|request_user_attention', { label: 'main', value: { type: 'Critical' } }],
};
for (const [label, [name, args]] of Object.entries(plugins)) {
  result.plugins[label] = await outcome(label === 'notify' ? bridge.plugin(name.slice(7), args) : bridge.invoke(name, args));
}

const handlers = window.webkit && window.webkit.messageHandlers;
result.page.handler_hidden = !handlers || handlers.nuvel === undefined;
result.page.frozen = Object.isFrozen(bridge) && Object.isFrozen(bridge.os);
result.page.platform = bridge.os.platform;
const requested = await Notification.requestPermission();
result.page.notification = [requested, Notification.permission];

const frame = document.createElement('iframe');
const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
frame.src = '/_app/version.json';
document.body.appendChild(frame);
await Promise.race([loaded, new Promise((r) => setTimeout(r, 3000))]);
result.page.frame_bridge = typeof frame.contentWindow.__NUVEL_BRIDGE__;
frame.remove();

localStorage.setItem('nuvel-shell-test', 'kept');

// Leaving the origin is refused; the page stays where it is.
location.href = 'http://127.0.0.1:9/';
await new Promise((r) => setTimeout(r, 500));
result.page.origin_after_navigation = location.origin;
return JSON.stringify(result);
