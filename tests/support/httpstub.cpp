/*
 * Runs a small HTTP/1.1 server for tests. Each accepted socket gets its own byte buffer. Once a
 * full header block and as many body bytes as Content-Length says have arrived, the request is
 * parsed, appended to requests, and handed to the route registered for its exact path text. The
 * route's Reply is written back with Connection: close and the socket is disconnected, unless the
 * reply is silent, in which case nothing is sent. script installs one route that dispatches on the
 * qzf_msgcommand form field, and commands reads that field back from the recorded requests in
 * arrival order.
 */
#include "support/httpstub.h"

#include <QTcpSocket>
#include <QUrlQuery>

// The body is split on '&' and a pair without '=' is skipped. In the value, '+' becomes a space
// before percent-decoding, while names are only percent-decoded. A repeated name keeps its last
// value because insert replaces. Example: "a=1+2&b" gives {a: "1 2"}.
QHash<QString, QString> HttpStub::Request::form() const
{
    QHash<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray value = pair.mid(eq + 1);
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

HttpStub::HttpStub()
{
    // Each pending connection is parented to the stub so it is destroyed with it. Its buffer lives
    // on the heap and is freed through the socket's destroyed signal, because the lambdas only
    // capture the pointer.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = server_.nextPendingConnection()) {
            s->setParent(this);
            auto *buffer = new QByteArray;
            connect(s, &QObject::destroyed, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(s->readAll());
                // Nothing is parsed until the blank line that ends the headers has arrived. A
                // partial header block waits for the next readyRead.
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request r;
                // The request line is split on spaces into method and path. The path keeps any
                // query string, so a route must match the raw path text.
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                r.method = first.value(0);
                r.path = first.value(1);
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    // colon > 0 skips lines with no header name. Names are lower-cased, and a
                    // repeated header keeps its last value.
                    if (colon > 0)
                        r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                         lines[i].mid(colon + 1).trimmed());
                }
                // A missing or non-numeric Content-Length reads as 0. Example: if the headers end
                // at offset 100 and the length is 20, 124 bytes must be buffered before the body
                // is taken.
                const int length = r.headers.value("content-length").toInt();
                if (buffer->size() < end + 4 + length)
                    return;
                r.body = buffer->mid(end + 4, length);
                // The consumed request is removed from the buffer, so any bytes after it stay for
                // a following request.
                buffer->remove(0, end + 4 + length);
                requests << r;
                const auto it = routes_.constFind(r.path);
                Reply reply;
                // A path with no route gets 404.
                if (it == routes_.constEnd())
                    reply = {404, "not found"};
                else
                    reply = (*it)(r);
                // A silent reply writes nothing and leaves the socket open, so the client is left
                // waiting until its own time-out.
                if (reply.silent)
                    return;
                // The reason phrase is the fixed word X; only the status code varies.
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
                out += "Content-Type: " + reply.contentType + "\r\n";
                // Without this header the client can only find the end of the body when the
                // connection closes.
                if (!reply.withoutLength)
                    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                out += "Connection: close\r\n\r\n";
                out += reply.body;
                s->write(out);
                s->disconnectFromHost();
            });
        }
    });
}

bool HttpStub::listen()
{
    // Port 0 lets the system choose a free port; base reads the chosen port back afterwards.
    return server_.listen(QHostAddress::LocalHost, 0);
}

QUrl HttpStub::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void HttpStub::text(const QByteArray &path, const QByteArray &body)
{
    route(path, [body](const Request &) { return Reply{200, body}; });
}

void HttpStub::script(const QHash<QString, QByteArray> &replies)
{
    // A command missing from the script gets 500. The bodies "<silent>" and "<500>" select a
    // silent reply or a server error instead of being sent as text.
    route("/qzf/serverd.php", [replies](const Request &r) {
        const QString command = r.form().value(QStringLiteral("qzf_msgcommand"));
        if (!replies.contains(command))
            return Reply{500, "unknown command"};
        const QByteArray body = replies.value(command);
        if (body == "<silent>")
            return Reply{200, {}, "text/html", true};
        if (body == "<500>")
            return Reply{500, "server error"};
        return Reply{200, body};
    });
}

QList<QString> HttpStub::commands() const
{
    QList<QString> out;
    // Only requests to the script path count. A request without the field adds an empty string.
    for (const Request &r : requests)
        if (r.path == "/qzf/serverd.php")
            out << r.form().value(QStringLiteral("qzf_msgcommand"));
    return out;
}
