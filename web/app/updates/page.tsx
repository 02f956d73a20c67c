import { RELEASE_NOTES } from "@/components/docs/release-notes";

export default function UpdatesPage() {
  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-6">
      <div className="flex flex-col gap-1">
        <h1 className="text-2xl font-semibold tracking-tight">Updates</h1>
        <p className="text-sm text-muted-foreground">What&apos;s changed, release by release.</p>
      </div>
      {RELEASE_NOTES.map((release) => (
        <section
          key={release.version}
          aria-labelledby={`release-${release.version}`}
          className="rounded-xl border border-border bg-card p-5 text-card-foreground shadow-sm"
        >
          <h2 id={`release-${release.version}`} className="mb-3 font-mono text-base font-semibold">
            v{release.version}
          </h2>
          <ul className="flex list-disc flex-col gap-1.5 pl-5 text-sm leading-relaxed text-muted-foreground marker:text-muted-foreground/60">
            {release.items.map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
