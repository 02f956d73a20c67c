#include "bridge_script.h"

#include <fmt/format.h>

namespace shell::gtk {

namespace {

// Runs in the app's top frame at document start. Replies arrive as JSON text.
// External file drags reach the page without File objects, so drops are
// re-dispatched with the files the host read; a drop outside a zone that
// accepted it is swallowed instead of navigating the window to the file.
constexpr std::string_view k_script = R"js((() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.%HANDLER%;
  if (!handler || window.__TEVARION__) return;
  const token = "%TOKEN%";
  const stringify = (value) => JSON.stringify(value === undefined ? {} : value);
  const invoke = (cmd, args) => {
    let message;
    try {
      message = token + "\n" + JSON.stringify(String(cmd)) + "\n" + stringify(args);
    } catch (error) {
      return Promise.reject(error);
    }
    return handler.postMessage(message).then((reply) => (reply === undefined ? null : JSON.parse(reply)));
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
    const files = await Promise.all(listed.map(async (item) => {
      const bytes = await (await fetch(item.url, { cache: "no-store" })).arrayBuffer();
      return new File([bytes], item.name, { type: item.type, lastModified: item.lastModified });
    }));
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

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

} // namespace

std::string bridge_script(std::string_view token) {
  std::string script(k_script);
  replace_all(script, "%HANDLER%", k_message_handler);
  replace_all(script, "%TOKEN%", token);
  replace_all(script, "%DROP%", k_drop_list_path);
  return script;
}

} // namespace shell::gtk
