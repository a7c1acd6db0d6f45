// The chart's module with its chart library, kept once loaded. Reading and running that library
// is one task of about 100 ms on a machine painting in software: the sign-in screen has it done
// while it waits for the user, so that the dashboard's first seconds do not carry it.
import type { ComponentType } from "react";
import type { ChartRow } from "./model";

export type FinancialChartComponent = ComponentType<{ data: ChartRow[] }>;

let loaded: FinancialChartComponent | undefined;

export function loadFinancialChart(): Promise<FinancialChartComponent> {
  return import("./FinancialChart").then((m) => (loaded = m.default));
}

/** The chart, once its module is in; undefined before. */
export function loadedFinancialChart(): FinancialChartComponent | undefined {
  return loaded;
}
