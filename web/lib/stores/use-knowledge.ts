"use client";

import { useSyncExternalStore } from "react";
import {
  getKnowledgeSnapshot,
  getServerKnowledgeSnapshot,
  knowledgeStore,
  removeArticle,
  removeCategory,
  reorderArticles,
  reorderCategories,
  saveArticle,
  saveCategory,
} from "./knowledge-store";

const actions = { saveArticle, removeArticle, saveCategory, removeCategory, reorderCategories, reorderArticles, retry: knowledgeStore.retry };

export function useKnowledge() {
  const view = useSyncExternalStore(knowledgeStore.subscribe, getKnowledgeSnapshot, getServerKnowledgeSnapshot);
  return { ...view, ...actions };
}
