import { useEffect, useState } from "react";
import dayjs from "dayjs";

export const HIJRI_FALLBACK = "Tanggal Hijriyah";

/** Today's date in the Islamic calendar, always ending in exactly one " H". */
export function formatHijri(date: Date): string {
  try {
    const text = new Intl.DateTimeFormat("id-TN-u-ca-islamic", {
      day: "numeric",
      month: "long",
      year: "numeric",
    }).format(date);
    return `${text.replace(/ [Hh]$/, "")} H`;
  } catch {
    return HIJRI_FALLBACK;
  }
}

/** Today's Gregorian and Hijri dates, for page headers and the dashboard's greeting. */
export function useDates(): { masehiDateStr: string; hijriDate: string } {
  const [hijriDate, setHijriDate] = useState("");
  useEffect(() => {
    setHijriDate(formatHijri(new Date()));
  }, []);
  return { masehiDateStr: dayjs().format("dddd, D MMMM YYYY"), hijriDate };
}
