# The page's folder served over HTTP on 127.0.0.1, as python3 -m http.server serves it, except
# that a file NAME beside which NAME.status stands is answered with that HTTP status instead: a
# server that refuses (403) or fails (500) to send it.
#   python3 -u status_server.py FOLDER   (prints "port N" once it listens)
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        try:
            with open(path + ".status") as status:
                self.send_error(int(status.read()))
                return None
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError):
            return super().send_head()

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()
