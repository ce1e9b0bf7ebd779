/*
 * Wraps OpenSSL's one-shot Ed25519 calls for raw keys. verify() and sign() each build an EVP_PKEY
 * from the 32 raw bytes, set up a digest context without a separate digest, and then check or
 * produce a 64-byte signature. PKey and MdCtx free their OpenSSL objects on every return path.
 * fromFile() turns a signature file's content into the raw bytes that verify() expects.
 */
#include "online/signature.h"

#include <openssl/evp.h>

namespace Signature {

namespace {
constexpr int KeySize = 32;
constexpr int SignatureSize = 64;

// Owns the key. EVP_PKEY_free ignores null, so a key that was never made needs no check.
struct PKey {
    EVP_PKEY *p = nullptr;
    ~PKey() { EVP_PKEY_free(p); }
};
// Allocates the context on construction. A failed allocation leaves c null, which the callers
// test.
struct MdCtx {
    EVP_MD_CTX *c = EVP_MD_CTX_new();
    ~MdCtx() { EVP_MD_CTX_free(c); }
};
const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}
} // namespace

QByteArray shippedPublicKey()
{
    // Its private half is kept by the maker, never beside the sources.
    return QByteArray::fromHex("008d29876375906aeb1f67d7ac68c482a1cf59183ade769f99bdcab7d39520b7");
}

bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature)
{
    // Wrong sizes are refused before OpenSSL sees them, so a truncated key or signature simply
    // fails.
    if (publicKey.size() != KeySize || signature.size() != SignatureSize)
        return false;
    PKey key;
    key.p = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), KeySize);
    MdCtx ctx;
    // Ed25519 takes no digest, hence the null digest type. The message is hashed inside the
    // one-shot call.
    if (!key.p || !ctx.c || EVP_DigestVerifyInit(ctx.c, nullptr, nullptr, nullptr, key.p) != 1)
        return false;
    return EVP_DigestVerify(ctx.c, bytes(signature), SignatureSize, bytes(data), size_t(data.size())) == 1;
}

KeyPair generate()
{
    // If key generation fails, both keys come back empty.
    KeyPair pair;
    PKey key;
    EVP_PKEY_CTX *pctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (pctx && EVP_PKEY_keygen_init(pctx) == 1 && EVP_PKEY_keygen(pctx, &key.p) == 1) {
        // len is in-out: it holds the buffer size going in and the bytes written coming out, which
        // is why it is reset before the second call.
        size_t len = KeySize;
        pair.publicKey.resize(KeySize);
        pair.privateKey.resize(KeySize);
        EVP_PKEY_get_raw_public_key(key.p, reinterpret_cast<unsigned char *>(pair.publicKey.data()), &len);
        len = KeySize;
        EVP_PKEY_get_raw_private_key(key.p, reinterpret_cast<unsigned char *>(pair.privateKey.data()), &len);
    }
    EVP_PKEY_CTX_free(pctx);
    return pair;
}

QByteArray sign(const QByteArray &privateKey, const QByteArray &data)
{
    if (privateKey.size() != KeySize)
        return {};
    PKey key;
    key.p = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateKey), KeySize);
    MdCtx ctx;
    if (!key.p || !ctx.c || EVP_DigestSignInit(ctx.c, nullptr, nullptr, nullptr, key.p) != 1)
        return {};
    QByteArray sig(SignatureSize, '\0');
    size_t len = SignatureSize;
    // Any error, or a length other than 64, gives an empty array instead of a partial signature.
    if (EVP_DigestSign(ctx.c, reinterpret_cast<unsigned char *>(sig.data()), &len, bytes(data),
                       size_t(data.size()))
            != 1
        || len != SignatureSize)
        return {};
    return sig;
}

// Exactly 64 bytes are taken as raw. Anything else is trimmed and decoded as strict base64, which
// must also yield 64 bytes. Base64 of 64 bytes is 88 characters, so the two forms cannot be
// confused.
QByteArray fromFile(const QByteArray &content)
{
    if (content.size() == SignatureSize)
        return content;
    const auto decoded =
        QByteArray::fromBase64Encoding(content.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == SignatureSize)
        return decoded.decoded;
    return {};
}

} // namespace Signature
