"use client";

import { LogOutIcon } from "lucide-react";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { useAuth } from "@/lib/use-auth";

export function SignOutButton({ collapsed }: { collapsed: boolean }) {
  const { signOut } = useAuth();
  return (
    <Tooltip>
      <TooltipTrigger
        render={
          <button
            type="button"
            aria-label="Sign Out"
            onClick={signOut}
            className="flex size-9 shrink-0 items-center justify-center rounded-md text-muted-foreground transition-colors hover:bg-accent hover:text-foreground [&_svg]:size-4"
          />
        }
      >
        <LogOutIcon />
      </TooltipTrigger>
      <TooltipContent side={collapsed ? "right" : "bottom"}>Sign Out</TooltipContent>
    </Tooltip>
  );
}
