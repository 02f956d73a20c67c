import { highlightParts } from "./test-plan-figures";

// Marks the search text inside plain text; never goes through HTML.
export function Highlight({ text, query }: { text: string; query: string }) {
  // No search: the bare text, with no parts to build per cell.
  if (query.trim() === "") return text;
  return (
    <>
      {highlightParts(text, query).map((part, index) =>
        part.match ? (
          <mark key={index} className="rounded-sm bg-highlight px-0.5 text-inherit">
            {part.text}
          </mark>
        ) : (
          part.text
        ),
      )}
    </>
  );
}
