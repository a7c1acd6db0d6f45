import { useEffect, useState } from "react";
import { listenEvent } from "./host";

/** Whether the host reaches the server: true until it reports otherwise. */
export function useNetworkStatus(): boolean {
  const [online, setOnline] = useState(true);
  useEffect(() => {
    const unlisten = listenEvent<string>("network-status", (e) => setOnline(e.payload === "online")).catch((err: unknown) => {
      console.error("Listening for network-status failed", err);
      return null;
    });
    return () => {
      void unlisten.then((fn) => fn?.()).catch(() => {});
    };
  }, []);
  return online;
}
