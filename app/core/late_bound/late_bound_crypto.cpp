// The OpenSSL libcrypto functions the App library calls, bound on first use
// (late_bound_library.h). One line each: the result, the name, the parameters as OpenSSL's headers
// declare them, the arguments. A variadic function cannot be forwarded: use its fixed form.

#include "core/late_bound/late_bound_library.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/objects.h>
#include <openssl/opensslv.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

// The file this build opens is the one its headers belong to.
static_assert(OPENSSL_VERSION_MAJOR == 3, "libcrypto.so.3 is OpenSSL 3");

#define BOUND_CRYPTO(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundCrypto, result, name, parameters, arguments)

// clang-format off
BOUND_CRYPTO(long int, ASN1_INTEGER_get, (const ASN1_INTEGER *a0), (a0))
BOUND_CRYPTO(void *, ASN1_TYPE_unpack_sequence, (const ASN1_ITEM *a0, const ASN1_TYPE *a1), (a0, a1))
BOUND_CRYPTO(int, BIO_free, (BIO *a0), (a0))
BOUND_CRYPTO(void, BIO_free_all, (BIO *a0), (a0))
BOUND_CRYPTO(BIO *, BIO_new_mem_buf, (const void *a0, int a1), (a0, a1))
BOUND_CRYPTO(void, BN_CTX_free, (BN_CTX *a0), (a0))
BOUND_CRYPTO(BN_CTX *, BN_CTX_secure_new, (), ())
BOUND_CRYPTO(BIGNUM *, BN_bin2bn, (const unsigned char *a0, int a1, BIGNUM *a2), (a0, a1, a2))
BOUND_CRYPTO(int, BN_bn2bin, (const BIGNUM *a0, unsigned char *a1), (a0, a1))
BOUND_CRYPTO(void, BN_clear_free, (BIGNUM *a0), (a0))
BOUND_CRYPTO(int, BN_div, (BIGNUM *a0, BIGNUM *a1, const BIGNUM *a2, const BIGNUM *a3, BN_CTX *a4), (a0, a1, a2, a3, a4))
BOUND_CRYPTO(BIGNUM *, BN_dup, (const BIGNUM *a0), (a0))
BOUND_CRYPTO(int, BN_num_bits, (const BIGNUM *a0), (a0))
BOUND_CRYPTO(BIGNUM *, BN_secure_new, (), ())
BOUND_CRYPTO(int, BN_sub_word, (BIGNUM *a0, long unsigned int a1), (a0, a1))
BOUND_CRYPTO(void, CRYPTO_clear_free, (void *a0, size_t a1, const char *a2, int a3), (a0, a1, a2, a3))
BOUND_CRYPTO(void, CRYPTO_free, (void *a0, const char *a1, int a2), (a0, a1, a2))
BOUND_CRYPTO(void, ECDSA_SIG_free, (ECDSA_SIG *a0), (a0))
BOUND_CRYPTO(const BIGNUM *, ECDSA_SIG_get0_r, (const ECDSA_SIG *a0), (a0))
BOUND_CRYPTO(const BIGNUM *, ECDSA_SIG_get0_s, (const ECDSA_SIG *a0), (a0))
BOUND_CRYPTO(void, ERR_clear_error, (), ())
BOUND_CRYPTO(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX *a0), (a0))
BOUND_CRYPTO(EVP_CIPHER_CTX *, EVP_CIPHER_CTX_new, (), ())
BOUND_CRYPTO(int, EVP_CIPHER_CTX_set_padding, (EVP_CIPHER_CTX *a0, int a1), (a0, a1))
BOUND_CRYPTO(int, EVP_CipherInit_ex, (EVP_CIPHER_CTX *a0, const EVP_CIPHER *a1, ENGINE *a2, const unsigned char *a3, const unsigned char *a4, int a5), (a0, a1, a2, a3, a4, a5))
BOUND_CRYPTO(int, EVP_CipherUpdate, (EVP_CIPHER_CTX *a0, unsigned char *a1, int *a2, const unsigned char *a3, int a4), (a0, a1, a2, a3, a4))
BOUND_CRYPTO(int, EVP_Digest, (const void *a0, size_t a1, unsigned char *a2, unsigned int *a3, const EVP_MD *a4, ENGINE *a5), (a0, a1, a2, a3, a4, a5))
BOUND_CRYPTO(int, EVP_DigestSign, (EVP_MD_CTX *a0, unsigned char *a1, size_t *a2, const unsigned char *a3, size_t a4), (a0, a1, a2, a3, a4))
BOUND_CRYPTO(int, EVP_DigestSignInit, (EVP_MD_CTX *a0, EVP_PKEY_CTX **a1, const EVP_MD *a2, ENGINE *a3, EVP_PKEY *a4), (a0, a1, a2, a3, a4))
BOUND_CRYPTO(void, EVP_KDF_CTX_free, (EVP_KDF_CTX *a0), (a0))
BOUND_CRYPTO(EVP_KDF_CTX *, EVP_KDF_CTX_new, (EVP_KDF *a0), (a0))
BOUND_CRYPTO(int, EVP_KDF_derive, (EVP_KDF_CTX *a0, unsigned char *a1, size_t a2, const OSSL_PARAM *a3), (a0, a1, a2, a3))
BOUND_CRYPTO(EVP_KDF *, EVP_KDF_fetch, (OSSL_LIB_CTX *a0, const char *a1, const char *a2), (a0, a1, a2))
BOUND_CRYPTO(void, EVP_KDF_free, (EVP_KDF *a0), (a0))
BOUND_CRYPTO(void, EVP_MD_CTX_free, (EVP_MD_CTX *a0), (a0))
BOUND_CRYPTO(EVP_MD_CTX *, EVP_MD_CTX_new, (), ())
BOUND_CRYPTO(void, EVP_PKEY_CTX_free, (EVP_PKEY_CTX *a0), (a0))
BOUND_CRYPTO(EVP_PKEY_CTX *, EVP_PKEY_CTX_new_from_name, (OSSL_LIB_CTX *a0, const char *a1, const char *a2), (a0, a1, a2))
BOUND_CRYPTO(int, EVP_PKEY_CTX_set_rsa_keygen_bits, (EVP_PKEY_CTX *a0, int a1), (a0, a1))
BOUND_CRYPTO(void, EVP_PKEY_free, (EVP_PKEY *a0), (a0))
BOUND_CRYPTO(int, EVP_PKEY_fromdata, (EVP_PKEY_CTX *a0, EVP_PKEY **a1, int a2, OSSL_PARAM *a3), (a0, a1, a2, a3))
BOUND_CRYPTO(int, EVP_PKEY_fromdata_init, (EVP_PKEY_CTX *a0), (a0))
BOUND_CRYPTO(int, EVP_PKEY_generate, (EVP_PKEY_CTX *a0, EVP_PKEY **a1), (a0, a1))
BOUND_CRYPTO(int, EVP_PKEY_get_bn_param, (const EVP_PKEY *a0, const char *a1, BIGNUM **a2), (a0, a1, a2))
BOUND_CRYPTO(int, EVP_PKEY_get_id, (const EVP_PKEY *a0), (a0))
BOUND_CRYPTO(int, EVP_PKEY_get_raw_private_key, (const EVP_PKEY *a0, unsigned char *a1, size_t *a2), (a0, a1, a2))
BOUND_CRYPTO(int, EVP_PKEY_get_raw_public_key, (const EVP_PKEY *a0, unsigned char *a1, size_t *a2), (a0, a1, a2))
BOUND_CRYPTO(int, EVP_PKEY_keygen_init, (EVP_PKEY_CTX *a0), (a0))
BOUND_CRYPTO(EVP_PKEY *, EVP_PKEY_new_raw_private_key, (int a0, ENGINE *a1, const unsigned char *a2, size_t a3), (a0, a1, a2, a3))
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_128_cbc, (), ())
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_128_ctr, (), ())
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_192_cbc, (), ())
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_192_ctr, (), ())
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_256_cbc, (), ())
BOUND_CRYPTO(const EVP_CIPHER *, EVP_aes_256_ctr, (), ())
BOUND_CRYPTO(const EVP_MD *, EVP_sha1, (), ())
BOUND_CRYPTO(const EVP_MD *, EVP_sha256, (), ())
BOUND_CRYPTO(const EVP_MD *, EVP_sha384, (), ())
BOUND_CRYPTO(const EVP_MD *, EVP_sha512, (), ())
BOUND_CRYPTO(int, OBJ_obj2nid, (const ASN1_OBJECT *a0), (a0))
BOUND_CRYPTO(void, OSSL_PARAM_BLD_free, (OSSL_PARAM_BLD *a0), (a0))
BOUND_CRYPTO(OSSL_PARAM_BLD *, OSSL_PARAM_BLD_new, (), ())
BOUND_CRYPTO(int, OSSL_PARAM_BLD_push_BN, (OSSL_PARAM_BLD *a0, const char *a1, const BIGNUM *a2), (a0, a1, a2))
BOUND_CRYPTO(int, OSSL_PARAM_BLD_push_octet_string, (OSSL_PARAM_BLD *a0, const char *a1, const void *a2, size_t a3), (a0, a1, a2, a3))
BOUND_CRYPTO(int, OSSL_PARAM_BLD_push_utf8_string, (OSSL_PARAM_BLD *a0, const char *a1, const char *a2, size_t a3), (a0, a1, a2, a3))
BOUND_CRYPTO(OSSL_PARAM *, OSSL_PARAM_BLD_to_param, (OSSL_PARAM_BLD *a0), (a0))
BOUND_CRYPTO(OSSL_PARAM, OSSL_PARAM_construct_end, (), ())
BOUND_CRYPTO(OSSL_PARAM, OSSL_PARAM_construct_octet_string, (const char *a0, void *a1, size_t a2), (a0, a1, a2))
BOUND_CRYPTO(OSSL_PARAM, OSSL_PARAM_construct_utf8_string, (const char *a0, char *a1, size_t a2), (a0, a1, a2))
BOUND_CRYPTO(void, OSSL_PARAM_free, (OSSL_PARAM *a0), (a0))
BOUND_CRYPTO(void, PBE2PARAM_free, (PBE2PARAM *a0), (a0))
BOUND_CRYPTO(const ASN1_ITEM *, PBE2PARAM_it, (), ())
BOUND_CRYPTO(void, PBEPARAM_free, (PBEPARAM *a0), (a0))
BOUND_CRYPTO(const ASN1_ITEM *, PBEPARAM_it, (), ())
BOUND_CRYPTO(void, PBKDF2PARAM_free, (PBKDF2PARAM *a0), (a0))
BOUND_CRYPTO(const ASN1_ITEM *, PBKDF2PARAM_it, (), ())
BOUND_CRYPTO(int, PEM_get_EVP_CIPHER_INFO, (char *a0, EVP_CIPHER_INFO *a1), (a0, a1))
BOUND_CRYPTO(int, PEM_read_bio, (BIO *a0, char **a1, char **a2, unsigned char **a3, long int *a4), (a0, a1, a2, a3, a4))
BOUND_CRYPTO(EVP_PKEY *, PEM_read_bio_PrivateKey, (BIO *a0, EVP_PKEY **a1, pem_password_cb (*a2), void *a3), (a0, a1, a2, a3))
BOUND_CRYPTO(void, X509_SIG_free, (X509_SIG *a0), (a0))
BOUND_CRYPTO(void, X509_SIG_get0, (const X509_SIG *a0, const X509_ALGOR **a1, const ASN1_OCTET_STRING **a2), (a0, a1, a2))
BOUND_CRYPTO(const char *, X509_get_default_cert_file, (), ())
BOUND_CRYPTO(ECDSA_SIG *, d2i_ECDSA_SIG, (ECDSA_SIG **a0, const unsigned char **a1, long int a2), (a0, a1, a2))
BOUND_CRYPTO(X509_SIG *, d2i_X509_SIG, (X509_SIG **a0, const unsigned char **a1, long int a2), (a0, a1, a2))
// clang-format on
