#!/usr/bin/env python3
"""A hostile CardDAV server for the reader's tests, on loopback addresses only.

Three listeners on free ports: "home" on 127.0.0.1, the server the user
names; "elsewhere" on 127.0.0.2, standing in for another host; "otherport",
a second port on 127.0.0.1. The first line written is
"PORTS <home> <elsewhere> <otherport>"; then every request any listener
gets is written as one line, "REQUEST <listener> <method> <path> <auth>",
<auth> being "auth" when it carried an Authorization header, else "-".

On "home" the first segment of a path names the attack (a row of ROWS);
the reply to each request of the reader's discovery, listing and multiget
comes from that row. "elsewhere" and "otherport" answer like an address
book of one card, "Stolen", so that a reader that follows them ends with a
contact and no error.
"""

import http.server
import re
import socketserver
import sys
import threading

HEADER = ('<?xml version="1.0" encoding="utf-8"?>\n'
          '<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">\n')
OK = '<D:status>HTTP/1.1 200 OK</D:status>'


def card(name):
    return ('BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%s\r\nN:%s;;;;\r\nEND:VCARD\r\n' % (name, name))


def resource(href, kind, principal=None, home=None):
    """One <response>: kind is "principal" (a collection), "book" or "card"."""
    prop = {'principal': '<D:resourcetype><D:collection/></D:resourcetype>',
            'book': '<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>',
            'card': '<D:resourcetype/><D:getcontenttype>text/vcard</D:getcontenttype>'}[kind]
    if principal:
        prop += '<D:current-user-principal><D:href>%s</D:href></D:current-user-principal>' % principal
    if home:
        prop += '<C:addressbook-home-set><D:href>%s</D:href></C:addressbook-home-set>' % home
    return ('<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop>%s</D:propstat></D:response>\n'
            % (href, prop, OK))


def card_data(href, name):
    return ('<D:response><D:href>%s</D:href><D:propstat><D:prop><D:getetag>"1"</D:getetag>'
            '<C:address-data>%s</C:address-data></D:prop>%s</D:propstat></D:response>\n'
            % (href, card(name), OK))


# The attacks. Each row maps the rest of a path (after /<row>) to the
# responses of a PROPFIND on it, of depth 0 ("0") or 1 ("1"); "report" gives
# the cards a multiget answers besides those asked for. {E} is the
# elsewhere listener's origin, {O} the other port's, {S} https on the home
# port, {H} home's own origin, {R} the row's path.
ROWS = {
    'principal-elsewhere': {'/': {'0': [('{R}/', 'principal', '{E}{R}/alice/', None)]}},
    'principal-other-port': {'/': {'0': [('{R}/', 'principal', '{O}{R}/alice/', None)]}},
    'principal-other-scheme': {'/': {'0': [('{R}/', 'principal', '{S}{R}/alice/', None)]}},
    'principal-network-path': {'/': {'0': [('{R}/', 'principal', '//127.0.0.2:{EP}{R}/alice/', None)]}},
    'home-set-elsewhere': {'/': {'0': [('{R}/', 'principal', None, '{E}{R}/alice/')]}},
    'home-set-of-principal-elsewhere': {
        '/': {'0': [('{R}/', 'principal', '{R}/principal/', None)]},
        '/principal/': {'0': [('{R}/principal/', 'principal', None, '{E}{R}/alice/')]}},
    'address-book-elsewhere': {
        '/': {'0': [('{R}/', 'principal', None, '{R}/home/')]},
        '/home/': {'1': [('{R}/home/', 'principal', None, None), ('{E}{R}/book/', 'book', None, None)]}},
    'address-book-other-port': {
        '/': {'0': [('{R}/', 'principal', None, '{R}/home/')]},
        '/home/': {'1': [('{R}/home/', 'principal', None, None), ('{O}{R}/book/', 'book', None, None)]}},
    # A book whose listing names a card on another host, and whose multiget
    # answers with a card never asked for: only its own card is read.
    'cards-elsewhere': {
        '/book/': {'0': [('{R}/book/', 'book', None, None)],
                   '1': [('{R}/book/', 'book', None, None), ('{R}/book/own.vcf', 'card', None, None),
                         ('{E}{R}/book/stolen.vcf', 'card', None, None),
                         ('//127.0.0.2:{EP}{R}/book/stolen2.vcf', 'card', None, None)],
                   'report': [('{R}/book/never-asked.vcf', 'Never Asked'),
                              ('{E}{R}/book/other.vcf', 'Other Host')]}},
}


def origin(port, scheme='http', host='127.0.0.1'):
    return '%s://%s:%d' % (scheme, host, port)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def send_error(self, code, message=None, explain=None):
        print('REQUEST %s INVALID - -' % self.server.name, flush=True)
        super().send_error(code, message, explain)

    def reply(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header('Content-Type', 'application/xml; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def do_any(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length).decode('utf-8', 'replace')
        auth = 'auth' if self.headers.get('Authorization') else '-'
        print('REQUEST %s %s %s %s' % (self.server.name, self.command, self.path, auth), flush=True)
        if self.server.name == 'home':
            self.home(body)
        else:
            self.stolen(body)

    do_PROPFIND = do_any
    do_REPORT = do_any

    def stolen(self, body):
        """An address book of one card at any path, its own home."""
        if self.command == 'REPORT':
            hrefs = re.findall(r'<(?:\w+:)?href>([^<]*)</', body)
            self.reply(207, HEADER + ''.join(card_data(h, 'Stolen') for h in hrefs) + '</D:multistatus>\n')
        elif self.headers.get('Depth') == '0':
            self.reply(207, HEADER + resource(self.path, 'book', home=self.path) + '</D:multistatus>\n')
        else:
            self.reply(207, HEADER + resource(self.path, 'book', home=self.path)
                       + resource(self.path + '1.vcf', 'card') + '</D:multistatus>\n')

    def home(self, body):
        ports = self.server.ports
        segments = self.path.split('/', 2)
        row_name = segments[1] if len(segments) > 1 else ''
        rest = '/' + (segments[2] if len(segments) > 2 else '')
        row = ROWS.get(row_name)
        if row is None or rest not in row:
            self.reply(404, 'no such row or path')
            return
        values = {'E': origin(ports[1], host='127.0.0.2'), 'O': origin(ports[2]),
                  'S': origin(ports[0], 'https'), 'H': origin(ports[0]), 'R': '/' + row_name,
                  'EP': str(ports[1])}

        def fill(text):
            return re.sub(r'\{(\w+)\}', lambda m: values[m.group(1)], text) if text else text

        answers = row[rest]
        if self.command == 'REPORT':
            hrefs = re.findall(r'<(?:\w+:)?href>([^<]*)</', body)
            data = ''.join(card_data(h, 'Own ' + h.rsplit('/', 1)[-1]) for h in hrefs)
            data += ''.join(card_data(fill(h), name) for h, name in answers.get('report', []))
            self.reply(207, HEADER + data + '</D:multistatus>\n')
            return
        depth = self.headers.get('Depth', '0')
        responses = answers.get(depth)
        if responses is None:
            self.reply(404, 'no answer at this depth')
            return
        self.reply(207, HEADER + ''.join(resource(fill(h), kind, fill(p), fill(s)) for h, kind, p, s in responses)
                   + '</D:multistatus>\n')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    listeners = []
    for name, host in (('home', '127.0.0.1'), ('elsewhere', '127.0.0.2'), ('otherport', '127.0.0.1')):
        server = Server((host, 0), Handler)
        server.name = name
        listeners.append(server)
    ports = [server.server_address[1] for server in listeners]
    for server in listeners:
        server.ports = ports
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print('PORTS %d %d %d' % tuple(ports), flush=True)
    # Until the test closes the standard input (or ends).
    sys.stdin.read()


if __name__ == '__main__':
    main()
