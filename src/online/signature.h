#pragma once

#include <QByteArray>

// Ed25519 detached signatures (RFC 8032) through OpenSSL. Keys are the raw 32
// bytes, signatures the raw 64 bytes.
namespace Signature {
// The maker's public key that update archives are signed with.
QByteArray shippedPublicKey();
bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);

// For the maker's signing and for tests: a new key pair, and signing.
struct KeyPair {
    QByteArray publicKey;
    QByteArray privateKey;
};
KeyPair generate();
QByteArray sign(const QByteArray &privateKey, const QByteArray &data);

// A signature file holds the 64 bytes raw or as base64 text.
QByteArray fromFile(const QByteArray &content);
} // namespace Signature
