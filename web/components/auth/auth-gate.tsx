"use client";

import type { ReactNode } from "react";
import { LogoMark } from "@/components/common/logo-mark";
import { useAuth } from "@/lib/use-auth";
import { LaunchScreen } from "./launch-screen";

export function AuthGate({ children }: { children: ReactNode }) {
  const { user, loading } = useAuth();
  if (loading) {
    return (
      <div data-slot="auth-loading" className="flex min-h-screen items-center justify-center bg-background">
        <LogoMark className="size-12 animate-pulse text-foreground" />
      </div>
    );
  }
  return user ? children : <LaunchScreen />;
}
