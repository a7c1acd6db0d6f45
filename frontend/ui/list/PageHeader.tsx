import type { ReactNode } from "react";
import clsx from "clsx";

export interface PageHeaderProps {
  title: string;
  description?: string;
  children?: ReactNode;
  className?: string;
}

export function PageHeader({ title, description, children, className }: PageHeaderProps) {
  return (
    <div className={clsx("mt-8 hidden items-end justify-between gap-4 md:flex", className)}>
      <div className="min-w-0">
        <h1 className="text-2xl font-bold tracking-tight text-slate-900 dark:text-slate-100">{title}</h1>
        {description ? <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{description}</p> : null}
      </div>
      {/* The actions and dates keep their own width; the description wraps beside them. */}
      {children ? <div className="flex shrink-0 items-end gap-2">{children}</div> : null}
    </div>
  );
}
