"""What the inventory and agenda tests share: a signed-in window on a page, the stand-in's view of
a list, and setting a field the way typing would."""
import urllib.parse

from harness import Program
from test_zakat import ZakatTestCase


class RecordsTestCase(ZakatTestCase):
    def server_items(self, path, collection=None, **query):
        """Every item the stand-in lists for the query (one page of 100)."""
        status, body = self.server.request("GET", f"{path}?{urllib.parse.urlencode({'per_page': 100, **query})}",
                                           self.token_value)
        self.assertEqual(status, 200, body)
        data = body["data"]
        return (data[collection] if collection else data)["items"]

    def set_value(self, program, xpath, value):
        """Sets a field the page reads through its input event (a date-time field has no text to type)."""
        element = program.wait_for(xpath)
        program.run("const [el, v] = arguments;"
                    "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v);"
                    "el.dispatchEvent(new Event('input', {bubbles: true}));",
                    {Program.ELEMENT: element}, value)
