#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 standing in for the update site.
// Routes answer by path; a route may also stay silent to test time-outs.
class HttpStub : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        // The form fields of a url-encoded body, decoded.
        QHash<QString, QString> form() const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html";
        bool silent = false;        // never answer
        bool withoutLength = false; // the body ends where the connection does
    };
    using Route = std::function<Reply(const Request &)>;

    HttpStub();
    bool listen();
    QUrl base() const; // http://127.0.0.1:<port>

    void route(const QByteArray &path, Route r) { routes_[path] = std::move(r); }
    void text(const QByteArray &path, const QByteArray &body);
    // The request script: the reply for each qzf_msgcommand.
    void script(const QHash<QString, QByteArray> &replies);

    QList<Request> requests;
    QList<QString> commands() const; // qzf_msgcommand of every script request

private:
    void serve(class QTcpSocket *socket);
    QTcpServer server_;
    QHash<QByteArray, Route> routes_;
};
