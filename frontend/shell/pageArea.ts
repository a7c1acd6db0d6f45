/** The page area under the title bar. The index page draws its first frame inside the same box. */
export const pageAreaClass = "box-border h-dvh w-screen overflow-hidden bg-slate-50 pt-11 transition-colors duration-300 dark:bg-slate-950";
