// The host's HTTP and Ollama commands over real loopback requests, added to a
// test bridge, so tracker and model calls reach the fakes in tests/fakes as
// they would reach the vendors through the desktop host.
import type { FakeBridge } from "./fake-bridge";

export interface HttpCommands {
  // While set, every request fails as the host words a refused connection.
  networkDown: boolean;
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
}

export function attachHttpCommands(bridge: FakeBridge): HttpCommands {
  const commands: HttpCommands = { networkDown: false };
  const send = async (url: string, init: RequestInit): Promise<Response> => {
    if (commands.networkDown) throw new Error(`Couldn't reach ${url}: Couldn't connect to server`);
    return fetch(url, init);
  };
  const answer = async (url: string, init: RequestInit) => {
    const response = await send(url, init);
    return { status: response.status, body: await response.text() };
  };
  const headers = (args: Record<string, unknown>) => args.headers as Record<string, string>;
  bridge.replies.set("native_http_request", (args) =>
    answer(String(args.url), { method: String(args.method), headers: headers(args), body: args.body as string | undefined }),
  );
  bridge.replies.set("native_binary_upload", (args) =>
    answer(String(args.url), { method: String(args.method), headers: headers(args), body: fromBase64(String(args.bodyBase64)) }),
  );
  bridge.replies.set("native_multipart_upload", (args) => {
    const form = new FormData();
    // A File, not a named Blob: a test DOM's form data may drop the name of a Blob.
    form.append(String(args.fieldName), new File([fromBase64(String(args.fileBase64))], String(args.fileName), { type: String(args.mimeType) }));
    return answer(String(args.url), { method: "POST", headers: headers(args), body: form });
  });
  // The host answers Ollama's body, or fails with its status and body.
  bridge.replies.set("ollama_post", async (args) => {
    const response = await send(String(args.url), { method: "POST", headers: { "Content-Type": "application/json" }, body: String(args.body) });
    const text = await response.text();
    if (!response.ok) throw new Error(`Ollama request failed (${response.status} ${response.statusText}): ${text}`);
    return text;
  });
  return commands;
}
