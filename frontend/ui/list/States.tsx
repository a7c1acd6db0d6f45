import type { ReactNode } from "react";
import type { GuardedPath } from "../../lib/access";
import { GuardedLink } from "../GuardedLink";
import { ArrowRight, Inbox, Plus, RefreshCw, TriangleAlert, type LucideIcon } from "lucide-react";
import clsx from "clsx";

export interface EmptyStateProps {
  icon?: LucideIcon;
  message: string;
  actionLabel?: string;
  onAction?: () => void;
}

export function EmptyState({ icon: Icon = Inbox, message, actionLabel, onAction }: EmptyStateProps) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 py-14">
      <span className="flex h-16 w-16 items-center justify-center rounded-full bg-slate-50 dark:bg-slate-800">
        <Icon className="h-8 w-8 text-slate-300" />
      </span>
      <h3 className="text-sm font-bold text-slate-700 dark:text-slate-300">{message}</h3>
      {actionLabel && onAction ? (
        <button
          type="button"
          onClick={onAction}
          className="inline-flex items-center gap-2 rounded-xl bg-emerald-600 px-4 py-2 text-sm font-bold text-white hover:bg-emerald-700"
        >
          <Plus className="h-4 w-4" />
          {actionLabel}
        </button>
      ) : null}
    </div>
  );
}

export interface ErrorStateProps {
  message: string;
  onRetry?: () => void;
  title?: string;
}

export function ErrorState({ message, onRetry, title = "Terjadi Kesalahan" }: ErrorStateProps) {
  return (
    <div className="flex flex-col items-center gap-3 rounded-lg border border-red-200 bg-red-50 p-6 text-center">
      <TriangleAlert className="h-10 w-10 text-red-500" />
      <h3 className="text-lg font-semibold text-red-800">{title}</h3>
      <p className="max-w-sm text-sm text-red-600">{message}</p>
      {onRetry ? (
        <button
          type="button"
          onClick={onRetry}
          className="inline-flex items-center gap-2 rounded-lg bg-white px-4 py-2 text-sm font-bold text-red-700 ring-1 ring-red-200 hover:bg-red-100"
        >
          <RefreshCw className="h-4 w-4" />
          Coba Lagi
        </button>
      ) : null}
    </div>
  );
}

export function Skeleton({ className }: { className?: string }) {
  return <div className={clsx("animate-pulse rounded bg-slate-100 dark:bg-slate-800", className)} />;
}

export function Card({ children, className }: { children?: ReactNode; className?: string }) {
  return (
    <div
      className={clsx(
        "flex min-w-0 flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-slate-800 dark:bg-slate-900",
        className,
      )}
    >
      {children}
    </div>
  );
}

export interface CardHeaderProps {
  title: string;
  icon?: LucideIcon;
  subtitle?: string;
  actionLabel?: string;
  /** The action's target; the action is left out for a user who may not open it. */
  actionHref?: GuardedPath;
  className?: string;
}

export function CardHeader({ title, icon: Icon, subtitle, actionLabel, actionHref, className }: CardHeaderProps) {
  return (
    <div
      className={clsx(
        "flex items-center justify-between gap-3 border-b border-slate-100 bg-slate-50/60 p-5 dark:border-slate-800 dark:bg-slate-800/40",
        className,
      )}
    >
      <div className="min-w-0">
        <h3 className="flex items-center gap-2 text-base font-bold text-slate-900 dark:text-slate-100">
          {Icon ? <Icon className="h-5 w-5 text-emerald-500" /> : null}
          {title}
        </h3>
        {subtitle ? <p className="text-sm text-slate-500">{subtitle}</p> : null}
      </div>
      {actionHref && actionLabel ? (
        <GuardedLink to={actionHref} className="inline-flex items-center gap-1 text-xs font-bold text-emerald-600 hover:text-emerald-700">
          {actionLabel}
          <ArrowRight className="h-3.5 w-3.5" />
        </GuardedLink>
      ) : null}
    </div>
  );
}

export interface WidgetEmptyStateProps {
  icon: LucideIcon;
  title: string;
  description?: string;
  className?: string;
}

export function WidgetEmptyState({ icon: Icon, title, description, className }: WidgetEmptyStateProps) {
  return (
    <div className={clsx("flex h-full min-h-[150px] flex-col items-center justify-center gap-2 p-8 text-center", className)}>
      <Icon className="h-10 w-10 text-slate-300" />
      <p className="text-sm font-medium text-slate-500">{title}</p>
      {description ? <p className="text-xs text-slate-400">{description}</p> : null}
    </div>
  );
}

/** The white panel that stands in for a table while its first load runs; its text pulses in capitals. */
export function LoadingPanel({ text = "Memuat Data..." }: { text?: string }) {
  return (
    <div className="flex min-h-[400px] flex-1 items-center justify-center rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <p className="animate-pulse text-sm font-bold uppercase text-slate-400">{text}</p>
    </div>
  );
}

export interface EmptyRowProps {
  icon: LucideIcon;
  title: string;
  text: string;
}

/** A table's empty row with an icon, a title and a line of text. */
export function EmptyRow({ icon: Icon, title, text }: EmptyRowProps) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 py-14 text-center whitespace-normal">
      <span className="flex h-16 w-16 items-center justify-center rounded-full bg-slate-50 dark:bg-slate-800">
        <Icon className="h-8 w-8 text-slate-300" />
      </span>
      <h3 className="text-sm font-bold text-slate-700 dark:text-slate-300">{title}</h3>
      <p className="max-w-sm text-sm text-slate-500">{text}</p>
    </div>
  );
}
