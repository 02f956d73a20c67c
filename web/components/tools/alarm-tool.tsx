"use client";

import { Switch } from "@base-ui/react/switch";
import { AlarmClockIcon, BellIcon, BellOffIcon, PencilIcon, Trash2Icon } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { EmptyState } from "@/components/common/empty-state";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { alarmLabelOrDefault, formatAlarmTime, isAlarmTime, type Alarm } from "@/lib/alarms/alarm-time";
import { useAlarms } from "@/lib/alarms/use-alarms";
import { cn } from "@/lib/utils";
import { Field } from "@/components/ui/field";
import { ToolIntro } from "./tool-controls";

const DEFAULT_TIME = "07:00";

export function AlarmTool() {
  const { alarms, addAlarm, updateAlarm, toggleAlarm, removeAlarm, requestNotificationPermission } = useAlarms();
  const [time, setTime] = useState(DEFAULT_TIME);
  const [label, setLabel] = useState("");
  const [editingId, setEditingId] = useState<string | null>(null);

  useEffect(() => requestNotificationPermission(), [requestNotificationPermission]);

  function save(event: FormEvent) {
    event.preventDefault();
    if (!isAlarmTime(time)) return;
    if (editingId !== null) {
      updateAlarm(editingId, alarmLabelOrDefault(label), time);
      setEditingId(null);
    } else {
      addAlarm(alarmLabelOrDefault(label), time);
    }
    setLabel("");
  }

  function cancel() {
    setEditingId(null);
    setLabel("");
    setTime(DEFAULT_TIME);
  }

  function edit(alarm: Alarm) {
    setEditingId(alarm.id);
    setLabel(alarm.label);
    setTime(alarm.time);
  }

  function remove(alarm: Alarm) {
    removeAlarm(alarm.id);
    if (alarm.id === editingId) cancel();
  }

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>
        Set a time. When it arrives, you&apos;ll get a loud alert and an on-screen banner no matter which page you&apos;re on. Alarms only
        fire while Tevarion is running.
      </ToolIntro>
      <form onSubmit={save} className="flex flex-wrap items-end gap-2">
        <Field label="Time" className="gap-1.5 w-32">
          {({ id }) => <Input id={id} type="time" required value={time} onChange={(event) => setTime(event.target.value)} />}
        </Field>
        <Field label="Label" className="gap-1.5 min-w-40 flex-1">
          {({ id }) => <Input id={id} placeholder="e.g. Standup, Break" value={label} onChange={(event) => setLabel(event.target.value)} />}
        </Field>
        <div className="flex flex-wrap items-center gap-2">
          {editingId !== null && (
            <Button type="button" variant="outline" onClick={cancel}>
              Cancel
            </Button>
          )}
          <Button type="submit">
            <AlarmClockIcon />
            {editingId !== null ? "Save Changes" : "Add Alarm"}
          </Button>
        </div>
      </form>
      {alarms.length === 0 ? (
        <EmptyState icon={<AlarmClockIcon />} title="No alarms set yet." className="py-8" />
      ) : (
        <ul aria-label="Alarms" className="flex flex-col gap-2">
          {alarms.map((alarm) => (
            <AlarmRow
              key={alarm.id}
              alarm={alarm}
              editing={alarm.id === editingId}
              onToggle={() => toggleAlarm(alarm.id)}
              onEdit={() => edit(alarm)}
              onRemove={() => remove(alarm)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

function AlarmRow({
  alarm,
  editing,
  onToggle,
  onEdit,
  onRemove,
}: {
  alarm: Alarm;
  editing: boolean;
  onToggle: () => void;
  onEdit: () => void;
  onRemove: () => void;
}) {
  const Bell = alarm.enabled ? BellIcon : BellOffIcon;
  return (
    <li
      data-slot="alarm-row"
      data-editing={editing || undefined}
      className={cn(
        "flex flex-col gap-2 rounded-lg border px-3 py-2.5 transition-colors @sm:flex-row @sm:items-center @sm:gap-3",
        editing ? "border-primary bg-primary/5" : "border-border",
        !alarm.enabled && "opacity-60",
      )}
    >
      <div className="flex min-w-0 flex-1 items-center gap-2.5">
        <span
          className={cn(
            "flex size-8 shrink-0 items-center justify-center rounded-full [&_svg]:size-4",
            alarm.enabled ? "bg-tint-blue/15 text-tint-blue" : "bg-muted text-muted-foreground",
          )}
          aria-hidden="true"
        >
          <Bell />
        </span>
        <div className="min-w-0 flex-1">
          <p className="text-base font-semibold whitespace-nowrap tabular-nums">{formatAlarmTime(alarm.time)}</p>
          <p className="truncate text-sm text-muted-foreground" title={alarm.label}>
            {alarm.label}
          </p>
        </div>
      </div>
      <div className="flex items-center gap-1 self-end @sm:self-auto">
        <Switch.Root
          checked={alarm.enabled}
          onCheckedChange={onToggle}
          aria-label={`Alarm ${alarm.label} on`}
          className="relative mr-1 inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full bg-muted-foreground/35 p-0.5 transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring data-[checked]:bg-primary"
        >
          <Switch.Thumb className="size-4 rounded-full bg-background shadow-sm transition-transform data-[checked]:translate-x-4" />
        </Switch.Root>
        <Button variant="ghost" size="icon-sm" aria-label={`Edit alarm ${alarm.label}`} title="Edit" onClick={onEdit}>
          <PencilIcon />
        </Button>
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={`Delete alarm ${alarm.label}`}
          title="Delete"
          className="hover:text-destructive"
          onClick={onRemove}
        >
          <Trash2Icon />
        </Button>
      </div>
    </li>
  );
}
