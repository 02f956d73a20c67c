import { APP_NAME, APP_VERSION } from "@/lib/app-info";

export default function HomePage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-8">
      <img src="/icon.svg" alt="" width={64} height={64} />
      <h1 className="text-3xl font-semibold tracking-tight">{APP_NAME}</h1>
      <p className="font-mono text-sm text-muted-foreground">{`Version ${APP_VERSION}`}</p>
    </main>
  );
}
