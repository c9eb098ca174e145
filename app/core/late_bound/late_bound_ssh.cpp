// The libssh functions the App library calls, bound on first use (late_bound_library.h). One line
// each: the result, the name, the parameters as libssh's header declares them, the arguments.

#include "core/late_bound/late_bound_library.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

// The file this build opens is the one its headers belong to.
static_assert(LIBSSH_VERSION_MAJOR == 0, "libssh.so.4 is libssh 0.x");

#define BOUND_SSH(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundSsh, result, name, parameters, arguments)

// clang-format off
BOUND_SSH(int, ssh_channel_cancel_forward, (ssh_session a0, const char *a1, int a2), (a0, a1, a2))
BOUND_SSH(int, ssh_channel_change_pty_size, (ssh_channel a0, int a1, int a2), (a0, a1, a2))
BOUND_SSH(void, ssh_channel_free, (ssh_channel a0), (a0))
BOUND_SSH(int, ssh_channel_listen_forward, (ssh_session a0, const char *a1, int a2, int *a3), (a0, a1, a2, a3))
BOUND_SSH(ssh_channel, ssh_channel_new, (ssh_session a0), (a0))
BOUND_SSH(int, ssh_channel_open_forward, (ssh_channel a0, const char *a1, int a2, const char *a3, int a4), (a0, a1, a2, a3, a4))
BOUND_SSH(int, ssh_channel_open_session, (ssh_channel a0), (a0))
BOUND_SSH(int, ssh_channel_read_nonblocking, (ssh_channel a0, void *a1, uint32_t a2, int a3), (a0, a1, a2, a3))
BOUND_SSH(int, ssh_channel_request_auth_agent, (ssh_channel a0), (a0))
BOUND_SSH(int, ssh_channel_request_env, (ssh_channel a0, const char *a1, const char *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_channel_request_exec, (ssh_channel a0, const char *a1), (a0, a1))
BOUND_SSH(int, ssh_channel_request_pty_size, (ssh_channel a0, const char *a1, int a2, int a3), (a0, a1, a2, a3))
BOUND_SSH(int, ssh_channel_request_shell, (ssh_channel a0), (a0))
BOUND_SSH(int, ssh_channel_request_subsystem, (ssh_channel a0, const char *a1), (a0, a1))
BOUND_SSH(int, ssh_channel_send_eof, (ssh_channel a0), (a0))
BOUND_SSH(uint32_t, ssh_channel_window_size, (ssh_channel a0), (a0))
BOUND_SSH(int, ssh_channel_write, (ssh_channel a0, const void *a1, uint32_t a2), (a0, a1, a2))
BOUND_SSH(void, ssh_clean_pubkey_hash, (unsigned char **a0), (a0))
BOUND_SSH(int, ssh_connect, (ssh_session a0), (a0))
BOUND_SSH(void, ssh_disconnect, (ssh_session a0), (a0))
BOUND_SSH(int, ssh_event_add_session, (ssh_event a0, ssh_session a1), (a0, a1))
BOUND_SSH(int, ssh_event_dopoll, (ssh_event a0, int a1), (a0, a1))
BOUND_SSH(void, ssh_event_free, (ssh_event a0), (a0))
BOUND_SSH(ssh_event, ssh_event_new, (), ())
BOUND_SSH(int, ssh_event_remove_session, (ssh_event a0, ssh_session a1), (a0, a1))
BOUND_SSH(void, ssh_free, (ssh_session a0), (a0))
BOUND_SSH(const char *, ssh_get_error, (void *a0), (a0))
BOUND_SSH(socket_t, ssh_get_fd, (ssh_session a0), (a0))
BOUND_SSH(int, ssh_get_poll_flags, (ssh_session a0), (a0))
BOUND_SSH(int, ssh_get_publickey_hash, (const ssh_key a0, enum ssh_publickey_hash_type a1, unsigned char **a2, size_t *a3), (a0, a1, a2, a3))
BOUND_SSH(int, ssh_get_server_publickey, (ssh_session a0, ssh_key *a1), (a0, a1))
BOUND_SSH(int, ssh_get_status, (ssh_session a0), (a0))
BOUND_SSH(int, ssh_init, (), ())
BOUND_SSH(int, ssh_is_connected, (ssh_session a0), (a0))
BOUND_SSH(void, ssh_key_free, (ssh_key a0), (a0))
BOUND_SSH(enum ssh_keytypes_e, ssh_key_type, (const ssh_key a0), (a0))
BOUND_SSH(const char *, ssh_key_type_to_char, (enum ssh_keytypes_e a0), (a0))
BOUND_SSH(int, ssh_message_channel_request_open_destination_port, (ssh_message a0), (a0))
BOUND_SSH(int, ssh_message_channel_request_open_reply_accept_channel, (ssh_message a0, ssh_channel a1), (a0, a1))
BOUND_SSH(int, ssh_message_subtype, (ssh_message a0), (a0))
BOUND_SSH(int, ssh_message_type, (ssh_message a0), (a0))
BOUND_SSH(ssh_session, ssh_new, (), ())
BOUND_SSH(int, ssh_options_set, (ssh_session a0, enum ssh_options_e a1, const void *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_pki_export_pubkey_base64, (const ssh_key a0, char **a1), (a0, a1))
BOUND_SSH(int, ssh_pki_import_privkey_base64, (const char *a0, const char *a1, ssh_auth_callback a2, void *a3, ssh_key *a4), (a0, a1, a2, a3, a4))
BOUND_SSH(int, ssh_remove_channel_callbacks, (ssh_channel a0, ssh_channel_callbacks a1), (a0, a1))
BOUND_SSH(int, ssh_send_keepalive, (ssh_session a0), (a0))
BOUND_SSH(void, ssh_set_blocking, (ssh_session a0, int a1), (a0, a1))
BOUND_SSH(int, ssh_set_callbacks, (ssh_session a0, ssh_callbacks a1), (a0, a1))
BOUND_SSH(int, ssh_set_channel_callbacks, (ssh_channel a0, ssh_channel_callbacks a1), (a0, a1))
BOUND_SSH(void, ssh_set_message_callback, (ssh_session a0, int (*a1) (ssh_session, ssh_message, void *), void *a2), (a0, a1, a2))
BOUND_SSH(void, ssh_string_free_char, (char *a0), (a0))
BOUND_SSH(int, ssh_userauth_kbdint, (ssh_session a0, const char *a1, const char *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_userauth_kbdint_getnprompts, (ssh_session a0), (a0))
BOUND_SSH(const char *, ssh_userauth_kbdint_getprompt, (ssh_session a0, unsigned int a1, char *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_userauth_kbdint_setanswer, (ssh_session a0, unsigned int a1, const char *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_userauth_list, (ssh_session a0, const char *a1), (a0, a1))
BOUND_SSH(int, ssh_userauth_none, (ssh_session a0, const char *a1), (a0, a1))
BOUND_SSH(int, ssh_userauth_password, (ssh_session a0, const char *a1, const char *a2), (a0, a1, a2))
BOUND_SSH(int, ssh_userauth_publickey, (ssh_session a0, const char *a1, const ssh_key a2), (a0, a1, a2))
// clang-format on
