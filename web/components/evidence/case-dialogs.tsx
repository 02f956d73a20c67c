"use client";

import { FolderIcon } from "lucide-react";
import { useState } from "react";
import { FormDialog, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";

// "New case" when `initialName` is null, else "Rename case".
export function CaseNameDialog({
  open,
  initialName,
  onClose,
  onSave,
}: {
  open: boolean;
  initialName: string | null;
  onClose: () => void;
  onSave: (name: string) => void;
}) {
  return (
    <FormDialog open={open} onClose={onClose}>
      {open && <CaseNameForm initialName={initialName} onClose={onClose} onSave={onSave} />}
    </FormDialog>
  );
}

function CaseNameForm({ initialName, onClose, onSave }: { initialName: string | null; onClose: () => void; onSave: (name: string) => void }) {
  const [name, setName] = useState(initialName ?? "");
  const cancel = useDiscardGuard(name !== (initialName ?? ""), onClose);
  const valid = name.trim() !== "";
  return (
    <DialogContent className="sm:max-w-md">
      <DialogHeader>
        <DialogTitle>{initialName === null ? "New case" : "Rename case"}</DialogTitle>
      </DialogHeader>
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          if (!valid) return;
          onSave(name.trim());
          onClose();
        }}
      >
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          Case name
          <Input
            autoFocus
            value={name}
            placeholder="e.g. 17830 - Enable API updates"
            onChange={(event) => setName(event.currentTarget.value)}
            className="font-normal"
          />
        </label>
        <DialogFooter>
          <Button type="button" variant="outline" onClick={cancel}>
            Cancel
          </Button>
          <Button type="submit" disabled={!valid}>
            Save
          </Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}

export function MoveFileDialog({
  item,
  cases,
  onClose,
  onMove,
}: {
  item: EvidenceItem | null;
  cases: EvidenceCase[];
  onClose: () => void;
  onMove: (item: EvidenceItem, target: EvidenceCase) => void;
}) {
  return (
    <Dialog open={item !== null} onOpenChange={(next) => !next && onClose()}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Move file to another case</DialogTitle>
          {item && <DialogDescription className="truncate">{item.name}</DialogDescription>}
        </DialogHeader>
        <ul aria-label="Cases" className="flex max-h-[50vh] flex-col gap-1 overflow-y-auto">
          {cases.map((evidenceCase) => (
            <li key={evidenceCase.id}>
              <Button
                variant="ghost"
                className="w-full justify-start"
                disabled={item?.caseId === evidenceCase.id}
                onClick={() => {
                  if (!item) return;
                  onMove(item, evidenceCase);
                  onClose();
                }}
              >
                <FolderIcon className="text-muted-foreground" />
                <span className="truncate">{evidenceCase.name}</span>
              </Button>
            </li>
          ))}
        </ul>
      </DialogContent>
    </Dialog>
  );
}
