import { describe, expect, it, vi } from 'vitest';
import { chooseTransport, errorText, httpPath } from './invoke';

function reply(body: string, status = 200) {
  return Promise.resolve(new Response(body, { status }));
}

describe('errorText', () => {
  it.each([
    ['command no_such not found', 'command no_such not found'],
    [new Error('nope: denied'), 'nope: denied'],
    [{ message: 'from an object' }, 'from an object'],
    [undefined, 'unknown error'],
    [null, 'unknown error'],
    [{ code: 5 }, '{"code":5}'],
    [42, '42'],
  ])('maps %o to %j', (reason, text) => {
    expect(errorText(reason)).toBe(text);
  });
});

describe('transport choice', () => {
  it('prefers the desktop bridge and passes name and arguments through', async () => {
    const bridge = { invoke: vi.fn().mockResolvedValue({ id: 1 }) };
    const fetchFn = vi.fn();
    const send = chooseTransport({ __NUVEL_BRIDGE__: bridge, fetch: fetchFn as unknown as typeof fetch });
    await expect(send('add_task', { text: 'x' })).resolves.toEqual({ id: 1 });
    expect(bridge.invoke).toHaveBeenCalledWith('add_task', { text: 'x' });
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it('falls back to HTTP on the same origin, plugins on their own path', async () => {
    const fetchFn = vi.fn().mockImplementation(() => reply('{"ok":"1"}'));
    const send = chooseTransport({ fetch: fetchFn as unknown as typeof fetch });
    await expect(send('get_setting', { key: 'k' })).resolves.toBe('1');
    await send('plugin:dialog|save', { options: {} });
    expect(fetchFn.mock.calls[0][0]).toBe('/__invoke/get_setting');
    expect(fetchFn.mock.calls[0][1]).toMatchObject({ method: 'POST', body: '{"key":"k"}' });
    expect(fetchFn.mock.calls[1][0]).toBe('/__plugin/dialog%7Csave');
    expect(httpPath('plugin:window|request_user_attention')).toBe('/__plugin/window%7Crequest_user_attention');
  });

  it.each([
    ['{"err":"la tarea no existe"}', 200, 'la tarea no existe'],
    ['{"err":{"message":"boxed"}}', 200, 'boxed'],
    ['not found\n', 404, 'not found'],
    ['', 500, 'HTTP 500'],
    ['[1,2]', 200, '[1,2]'],
  ])('rejects %j (status %i) with the text %j', async (body, status, text) => {
    const send = chooseTransport({ fetch: (() => reply(body, status)) as unknown as typeof fetch });
    await expect(send('x', {})).rejects.toBe(text);
  });

  it('resolves a null answer and rejects a network failure with its message', async () => {
    const ok = chooseTransport({ fetch: (() => reply('{"ok":null}')) as unknown as typeof fetch });
    await expect(ok('set_setting', {})).resolves.toBeNull();
    const down = chooseTransport({
      fetch: (() => Promise.reject(new TypeError('Failed to fetch'))) as unknown as typeof fetch,
    });
    await expect(down('x', {})).rejects.toBe('Failed to fetch');
    await expect(chooseTransport({})('x', {})).rejects.toBe('no host to call');
  });
});
