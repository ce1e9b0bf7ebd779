/*
 * Serves a working update site from the loopback stub. start() writes two files into one temporary
 * folder, zips them into another, reads the zip back into archive and signs those bytes with a key
 * pair generated for this site. It then routes the script, archive, signature and news paths
 * before listening. Both temporary folders are removed when start() returns, so only the bytes
 * held in the struct remain.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "online/signature.h"
#include "store/ziparchive.h"
#include "support/httpstub.h"

// An update site on the loopback address: version list, news date, the
// archive u090.zip with the updater inside, and its signature made with a
// key made here.
struct UpdateSite {
    HttpStub stub;
    Signature::KeyPair key = Signature::generate();
    QByteArray archive;
    QByteArray signature;
    // Replies for the three commands, each closed with '#' as the parsers require.
    QByteArray versions = "0.85#0.89#0.90#0.95#";
    QByteArray newsDate = "2026-12-01 08:30:00#";
    QByteArray fileName = "u090.zip#";

    bool start()
    {
        QTemporaryDir content, out;
        const auto write = [&](const QString &name, const QByteArray &data) {
            QFile f(content.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        if (!write(QStringLiteral("qvupdate"), "#!/bin/sh\nexit 0\n")
            || !write(QStringLiteral("readme.txt"), "Dunvell 0.90"))
            return false;
        const QString zip = out.filePath(QStringLiteral("u.zip"));
        if (!ZipArchive::createFromFolder(zip, QString(), content.path()))
            return false;
        QFile f(zip);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        archive = f.readAll();
        signature = Signature::sign(key.privateKey, archive);
        // The handlers capture this and read versions, newsDate, fileName, archive and signature
        // when a request arrives. A test can therefore change them after start(), but the struct
        // must stay at one address while the stub serves.
        stub.route("/qzf/serverd.php", [this](const HttpStub::Request &r) {
            const QString c = r.form().value(QStringLiteral("qzf_msgcommand"));
            if (c == u"qzf_mc_getver_dunvell")
                return HttpStub::Reply{200, versions};
            if (c == u"qzf_mc_getnewsdate")
                return HttpStub::Reply{200, newsDate};
            if (c == u"qzf_mc_getupdatefile_dunvell")
                return HttpStub::Reply{200, fileName};
            // Any other command gets a 500 reply.
            return HttpStub::Reply{500, "?"};
        });
        stub.route("/qzf/proupdate/u090.zip", [this](const HttpStub::Request &) {
            return HttpStub::Reply{200, archive, "application/zip"};
        });
        stub.route("/qzf/proupdate/u090.zip.sig", [this](const HttpStub::Request &) {
            return HttpStub::Reply{200, signature, "application/octet-stream"};
        });
        stub.text("/qzf/news/index.html",
                  "<html><body><h3>新版本 0.90 发布</h3><p>修正了若干问题。</p></body></html>");
        return stub.listen();
    }
    // Counts the recorded requests whose path equals the one given; each comparison adds 0 or 1.
    int requestsFor(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : stub.requests)
            n += r.path == path;
        return n;
    }
};
