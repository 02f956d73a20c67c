/*
 * Holds the script that connects the page to the host, and fills in the names and paths both sides
 * must agree on. In the page, invoke posts JSON arguments through the message handler and sends
 * raw bytes as a POST. The answer is a plain value, JSON text, or a small marker object that makes
 * the script fetch bytes, join a known number of pieces or read a stream until null. The same
 * script lists and fetches externally dropped files and dispatches the drop again. bridge_script
 * copies the template and replaces its percent-delimited markers one after another.
 */
#include "bridge_script.h"

#include <fmt/format.h>

namespace shell::gtk {

namespace {

// Runs in the app's top frame at document start.
// External file drags reach the page without File objects, so drops are
// re-dispatched with the files the host read; a drop outside a zone that
// accepted it is swallowed instead of navigating the window to the file.
constexpr std::string_view k_script = R"js((() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.%HANDLER%;
  if (!handler || window.__TEVARION__) return;
  const token = "%TOKEN%";
  const stringify = (value) => JSON.stringify(value === undefined ? {} : value);
  // Bytes (an ArrayBuffer or a typed array) in place of the argument object go
  // as the body of a POST to the scheme, with what else the command needs in
  // `options.headers`; a Blob must be turned into an ArrayBuffer first (a Blob
  // body would hang the engine). Byte replies are fetched the same way.
  const fetchBytes = (id) =>
    fetch("%REPLY%/" + encodeURIComponent(id), { cache: "no-store" }).then((response) => {
      if (!response.ok) throw new Error("The command's bytes could not be fetched");
      return response.arrayBuffer();
    });
  const parseReply = (text) => {
    try {
      return JSON.parse(text);
    } catch (_) {
      throw new Error("The command's reply is not valid JSON");
    }
  };
  // A large reply comes in pieces, each asked for at once: the host makes the
  // next while the page parses the last. The first is the reply with the
  // array it cut left empty; the others hold that array's elements in order.
  const askPiece = (id, index) =>
    handler.postMessage(token + "\n" + JSON.stringify("%PIECE%") + "\n" + JSON.stringify({ id, index })).then(parseReply);
  const joinPieces = async (id, count, path) => {
    const asked = [];
    for (let index = 0; index < count; index++) asked.push(askPiece(id, index));
    const [whole, ...parts] = await Promise.all(asked);
    let target = whole;
    for (const key of path) target = target === null || typeof target !== "object" ? undefined : target[key];
    if (!Array.isArray(target)) throw new Error("The command's reply is not valid JSON");
    for (const part of parts) for (const element of part) target.push(element);
    return whole;
  };
  // A reply still being made: its array's pieces are asked for `ahead` at a
  // time, each parsed as it comes, until the host answers null past the last.
  const joinStream = (id, ahead) => new Promise((resolve, reject) => {
    const parts = [];
    let next = 0;
    let out = 0;
    let ended = false;
    let failed = false;
    const fail = (error) => {
      if (failed) return;
      failed = true;
      reject(error);
    };
    const ask = () => {
      const index = next++;
      out++;
      askPiece(id, index).then((part) => {
        out--;
        if (failed) return;
        if (part === null) ended = true;
        else if (Array.isArray(part) && !ended) {
          parts[index] = part;
          ask();
        } else return fail(new Error("The command's reply is not valid JSON"));
        if (!ended || out > 0) return;
        const whole = [];
        for (let at = 0; at < parts.length; at++) {
          const part = parts[at];
          if (!part) return fail(new Error("The command's reply is not valid JSON"));
          for (let i = 0; i < part.length; i++) whole.push(part[i]);
        }
        resolve(whole);
      }, (error) => {
        out--;
        fail(error);
      });
    };
    for (let i = 0; i < ahead; i++) ask();
  });
  const fromValue = (value) => {
    if (value === undefined || value === null) return null;
    if (typeof value !== "object") return value;
    // Keys are listed only for an object that names a marker: a reply of
    // many rows is not walked for them.
    if (typeof value.__tevarionBytes === "string" && Object.keys(value).length === 1)
      return fetchBytes(value.__tevarionBytes);
    if (typeof value.__tevarionPieces === "string" && typeof value.count === "number" &&
      Array.isArray(value.path) && Object.keys(value).length === 3)
      return joinPieces(value.__tevarionPieces, value.count, value.path);
    if (typeof value.__tevarionStream === "string" && typeof value.ahead === "number" &&
      Object.keys(value).length === 2)
      return joinStream(value.__tevarionStream, value.ahead);
    return value;
  };
  // A message reply is an object or array as a value, or any reply as its
  // JSON text (never a bare string value), whichever crosses faster.
  const settle = (reply) => fromValue(typeof reply === "string" ? parseReply(reply) : reply);
  const invokeWithBytes = async (cmd, bytes, headers) => {
    const response = await fetch("%IPC%", {
      method: "POST",
      body: bytes,
      cache: "no-store",
      headers: {
        "Tevarion-Token": token,
        "Tevarion-Command": encodeURIComponent(String(cmd)),
        "Tevarion-Headers": encodeURIComponent(JSON.stringify(headers || {})),
      },
    });
    if (!response.ok) throw new Error(await response.text());
    if ((response.headers.get("content-type") || "").startsWith("application/octet-stream"))
      return response.arrayBuffer();
    const text = await response.text();
    return text === "" ? null : fromValue(JSON.parse(text));
  };
  const invoke = (cmd, args, options) => {
    try {
      if (typeof Blob !== "undefined" && args instanceof Blob) throw new TypeError("send a Blob as an ArrayBuffer");
      const headers = options && options.headers ? options.headers : null;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const bytes = args instanceof ArrayBuffer ? args
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        return invokeWithBytes(cmd, bytes, headers);
      }
      const message = token + "\n" + JSON.stringify(String(cmd)) + "\n" + stringify(args) +
        (headers ? "\n" + JSON.stringify(headers) : "");
      return handler.postMessage(message).then(settle);
    } catch (error) {
      return Promise.reject(error);
    }
  };
  // Host-to-page callbacks (events): the page registers a function, passes its
  // id in a command's arguments, and the host later runs __dispatch(id, payload).
  const callbacks = new Map();
  let nextCallback = 1;
  const transformCallback = (callback, once = false) => {
    const id = nextCallback++;
    callbacks.set(id, { callback, once });
    return id;
  };
  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  const dispatch = (id, payload) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  };
  Object.defineProperty(window, "__TEVARION__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, __dispatch: dispatch }),
    enumerable: false,
    configurable: false,
    writable: false,
  });

  const carriesLinks = (event) => {
    const types = event.dataTransfer ? Array.from(event.dataTransfer.types) : [];
    return types.includes("Files") || types.includes("text/uri-list");
  };
  // A dropped file comes in ranges, each read whole by the engine into a Blob
  // of its own: no script runs per network chunk, a big file is never one
  // array in the page, and the File only references its ranges.
  const droppedFile = async (item) => {
    const size = Number(item.size) || 0;
    const range = async (start) => {
      const end = Math.min(start + 4194304, size);
      const response = await fetch(item.url, { cache: "no-store", headers: { Range: `bytes=${start}-${end - 1}` } });
      if (!response.ok) throw new Error("The dropped file could not be read");
      const blob = await response.blob();
      if (blob.size !== end - start) throw new Error("The dropped file changed while it was read");
      return blob;
    };
    const slices = [];
    // The next range is asked for while the one before it arrives.
    let next = size > 0 ? range(0) : null;
    for (let start = 0; next !== null; start += 4194304) {
      const current = next;
      next = start + 4194304 < size ? range(start + 4194304) : null;
      if (next) next.catch(() => {});
      slices.push(await current);
    }
    return new File(slices, item.name, { type: item.type, lastModified: item.lastModified });
  };
  let accepted = false;
  window.addEventListener("dragover", (event) => {
    if (!carriesLinks(event)) return;
    accepted = event.defaultPrevented;
    event.preventDefault();
  });
  window.addEventListener("drop", async (event) => {
    if (event.__tevarionForwarded || !carriesLinks(event)) return;
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) return;
    event.stopImmediatePropagation();
    const target = event.target;
    const { clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey } = event;
    const strings = [];
    for (const type of event.dataTransfer.types) {
      if (type !== "Files") strings.push([type, event.dataTransfer.getData(type)]);
    }
    const wanted = accepted;
    accepted = false;
    if (!wanted) return;
    let listed = [];
    try {
      const reply = await fetch("%DROP%", { cache: "no-store" });
      if (reply.ok) listed = await reply.json();
    } catch (_) {
      listed = [];
    }
    const files = await Promise.all(listed.map(droppedFile));
    const transfer = new DataTransfer();
    for (const [type, data] of strings) if (data) transfer.setData(type, data);
    for (const file of files) transfer.items.add(file);
    const forwarded = new DragEvent("drop", {
      bubbles: true, cancelable: true, composed: true, dataTransfer: transfer,
      clientX, clientY, screenX, screenY, ctrlKey, shiftKey, altKey, metaKey,
    });
    Object.defineProperty(forwarded, "__tevarionForwarded", { value: true });
    (target && target.isConnected ? target : document.elementFromPoint(clientX, clientY) || document.body)
      .dispatchEvent(forwarded);
  }, true);
})();
)js";

// Replaces each occurrence in place, from left to right. The pattern must not be empty: an empty
// one matches at any position, so with a non-empty replacement the loop would keep inserting and
// not end. A pattern that does not occur leaves the text as it is.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // expanded again. With the 5 characters of %IPC% found at 100 and a path of 15 characters put in
  // their place, the next search starts at 115.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

} // namespace

// The values are inserted without escaping, into string literals and in one place into a property
// access. A token must therefore hold no quote, backslash or line break; the hexadecimal digits
// the shell generates meet this. The result holds the token in plain text, so it should go nowhere
// but into the app's own page.
std::string bridge_script(std::string_view token) {
  // The template is a view of constant text, so the replacements need a copy of their own to work
  // on.
  std::string script(k_script);
  // This marker stands in a property access, so the name must be a valid JavaScript identifier. It
  // must also be the name the shell registers: if the page finds no such handler, the script
  // returns at once and neither the bridge object nor the drop handling exists.
  replace_all(script, "%HANDLER%", k_message_handler);
  // The page puts the token on the first line of each message it posts and in a header of each
  // command that carries bytes. The replacements that follow also scan the inserted token, so it
  // must not contain one of their markers; hexadecimal digits cannot.
  replace_all(script, "%TOKEN%", token);
  // A path without an origin, which fetch resolves against the page's own, so the request goes to
  // the app's scheme. The page asks for the list only after a drop that a zone accepted during
  // dragover, and takes a failed request as an empty list.
  replace_all(script, "%DROP%", k_drop_list_path);
  // Commands with raw bytes are posted here. The body is taken up by the bytes, so the command's
  // name and its extra headers travel as request headers, percent-encoded because header values
  // cannot hold arbitrary text. An octet-stream answer becomes an ArrayBuffer, an empty one null,
  // and other text is parsed as JSON and checked for markers.
  replace_all(script, "%IPC%", k_ipc_path);
  // The script appends a slash and the encoded id, so the path must not end in a slash itself: the
  // id ab12 is fetched from /__tevarion/reply/ab12.
  replace_all(script, "%REPLY%", k_reply_path);
  // Piece requests use the same message layout as commands, with this name on the second line and
  // an object such as {"id":"ab12","index":0} on the third. The shell tells them from commands by
  // comparing with the same constant. For a count of 3 the page asks for 0, 1 and 2 at once; piece
  // 0 is the reply with its array empty, and the elements of 1 and 2 are appended in that order.
  replace_all(script, "%PIECE%", k_reply_piece_command);
  // The text is complete on its own and ends with its statement closed, so further scripts can be
  // appended. Run twice in one document, it stops the second time because the bridge object
  // already exists.
  return script;
}

} // namespace shell::gtk
