// Every date the front end formats with Day.js is Indonesian: the locale is made the global
// default once, when the bundle loads, before the first render.
import dayjs from "dayjs";
import "dayjs/locale/id";

dayjs.locale("id");

export { dayjs };
