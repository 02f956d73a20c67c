import {
  ActivityIcon,
  ArrowRightLeftIcon,
  CopyIcon,
  DownloadIcon,
  PencilIcon,
  RotateCcwIcon,
  SparklesIcon,
  Trash2Icon,
  type LucideIcon,
} from "lucide-react";
import { describe, expect, test } from "vitest";
import { activityMessages as m } from "./messages";
import { ACTIVITY_TONE_CLASSES, getActivityVisual, type ActivityTone } from "./visual";

const sparkles = [SparklesIcon, "primary"] as const;
const download = [DownloadIcon, "info"] as const;
const copy = [CopyIcon, "muted"] as const;
const trash = [Trash2Icon, "destructive"] as const;
const restore = [RotateCcwIcon, "info"] as const;
const arrows = [ArrowRightLeftIcon, "info"] as const;
const pencil = [PencilIcon, "muted"] as const;
const fallback = [ActivityIcon, "muted"] as const;

describe("getActivityVisual", () => {
  test.each<[string, string, readonly [LucideIcon, ActivityTone]]>([
    // Every line the pages write.
    ["generated suite", m.suiteGenerated("Login"), sparkles],
    ["blank suite", m.suiteCreated("Login"), sparkles],
    ["imported suite falls through", m.suiteImported("Login"), fallback],
    ["duplicated suite", m.suiteDuplicated("Login"), copy],
    ["renamed suite", m.suiteRenamed("Login", "Sign in"), pencil],
    ["suite to the bin is a deletion, not a move", m.suiteRecycled("Login"), trash],
    ["several suites to the bin", m.suitesRecycled(3), trash],
    ["restored suite", m.suiteRestored("Login"), restore],
    ["suite deleted for good", m.suiteDeletedForever("Login"), trash],
    ["optimized suite falls through", m.suiteOptimized("Login", 2, 1), fallback],
    ["added test case", m.testCaseAdded("TC-004"), pencil],
    ["updated test case", m.testCaseUpdated("TC-004"), pencil],
    ["deleted test case", m.testCaseDeleted("TC-004"), trash],
    ["added test cases to a suite", m.testCasesAdded(0, "Login"), pencil],
    ["suite export", m.suiteExported("Login", "Excel (.xlsx)"), download],
    ["test plan export", m.testPlanExported("Login"), download],
    ["started run falls through", m.runStarted("Run 1"), fallback],
    ["completed run falls through", m.runCompleted("Run 1"), fallback],
    ["reopened run falls through", m.runReopened("Run 1"), fallback],
    ["run report export", m.runReportExported("Run 1"), download],
    ["evidence case created", m.evidenceCaseCreated("Bug 12"), sparkles],
    ["files added to evidence", m.evidenceFilesAdded(2, "Bug 12"), pencil],
    ["evidence file deleted", m.evidenceFileDeleted("shot.png"), trash],
    ["evidence case to the bin", m.evidenceCaseRecycled("Bug 12"), trash],
    ["evidence cases to the bin", m.evidenceCasesRecycled(2), trash],
    ["evidence case restored", m.evidenceCaseRestored("Bug 12"), restore],
    ["evidence case deleted for good", m.evidenceCaseDeletedForever("Bug 12"), trash],
    ["article created", m.articleCreated(""), sparkles],
    ["article duplicated", m.articleDuplicated("Guide (Copy)"), copy],
    ["article archived", m.articleArchived("Guide"), trash],
    ["articles archived", m.articlesArchived(4), trash],
    ["article restored", m.articleRestored("Guide"), restore],
    ["article deleted for good", m.articleDeletedForever("Guide"), trash],
    ["category created", m.categoryCreated("Runbooks"), sparkles],
    ["category deleted", m.categoryDeleted("Runbooks"), trash],
    ["kanban task created", m.kanbanTaskCreated("Fix login"), sparkles],
    ["kanban task moved to Done gets the arrows", m.kanbanTaskMoved("Fix login", "Done"), arrows],
    ["kanban task to the bin", m.kanbanTaskRecycled("Fix login"), trash],
    ["kanban task restored", m.kanbanTaskRestored("Fix login"), restore],
    ["kanban task deleted for good", m.kanbanTaskDeletedForever("Fix login"), trash],
    // Lines from an earlier edition or a backup keep their own wording.
    ["lower-case verb falls through", 'deleted Test Case TC-1', fallback],
    ["upper-case verb falls through", 'CREATED Test Suite "x"', fallback],
    ["leading space falls through", ' Created Test Suite "x"', fallback],
    ["verb inside a longer word falls through", 'Recreated "x"', fallback],
    ["empty message falls through", "", fallback],
    ['"to Recycle Bin" anywhere is a deletion', 'Sent "x" to Recycle Bin', trash],
    ["the bin test is case-sensitive too", 'Moved "x" to recycle bin', arrows],
    ["a quoted verb later in the line does not count", 'Opened "Deleted items"', fallback],
  ])("%s", (_, message, [icon, tone]) => {
    expect(getActivityVisual(message)).toEqual({ icon, className: ACTIVITY_TONE_CLASSES[tone] });
  });
});
