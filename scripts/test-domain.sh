# The domain tests' Active Directory: a Samba domain controller provisioned in a scratch folder and
# serving on one loopback address only, sourced by scripts/domain-tests (not run). Nothing reaches the
# network: the controller binds 127.0.0.1 alone, runs no DNS or NetBIOS service and is ended, by the id it
# was started with, by regtweak_domain_stop. Samba binds only addresses an interface holds, and the
# loopback interface holds 127.0.0.1 alone: two test runs on one machine (two worktrees) take turns
# through a lock instead, held from the start to the stop.
#
#   regtweak_domain_start DIR   provisions ADTEST.LAN in DIR and starts samba; exports REGTWEAK_DC_*
#   regtweak_domain_gpo NAME    creates a Group Policy object; prints its {GUID}
#   regtweak_domain_stop        ends the samba it started and waits for it

regtweak_dc_pid=""

# The realm and the administrator the tests bind as; the password exists only in this scratch domain.
export REGTWEAK_DC_REALM=ADTEST.LAN
export REGTWEAK_DC_DOMAIN=adtest.lan
export REGTWEAK_DC_NETBIOS=ADTEST
export REGTWEAK_DC_BASE=DC=adtest,DC=lan
export REGTWEAK_DC_ADMIN=Administrator
export REGTWEAK_DC_PASSWORD='Scratch-Domain-Pass1'

# How long a started controller may run at most: a test run that is killed leaves no server behind for
# longer than this.
regtweak_dc_runtime=${REGTWEAK_DC_RUNTIME:-900}

regtweak_dc_lock=/tmp/regtweak-test-domain.lock
regtweak_dc_lock_fd=""

regtweak_domain_start() {
    local dir=$1
    # Another run's controller ends within its bounded run time; wait for it that long at most.
    exec {regtweak_dc_lock_fd}>>"$regtweak_dc_lock"
    if ! flock -w "$regtweak_dc_runtime" "$regtweak_dc_lock_fd"; then
        echo "test domain: another test run still holds $regtweak_dc_lock" >&2
        regtweak_domain_unlock
        return 1
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    export REGTWEAK_DC_DIR=$dir/dc
    export REGTWEAK_DC_IP=127.0.0.1
    export REGTWEAK_DC_SYSVOL=$dir/dc/state/sysvol
    export REGTWEAK_DC_URL=ldap://$REGTWEAK_DC_IP
    # An empty configuration of its own: without one, provisioning merges the system's smb.conf.
    : >"$dir/empty.conf"
    if ! samba-tool domain provision -s "$dir/empty.conf" --targetdir="$REGTWEAK_DC_DIR" \
        --realm="$REGTWEAK_DC_REALM" --domain="$REGTWEAK_DC_NETBIOS" --server-role=dc \
        --dns-backend=SAMBA_INTERNAL --adminpass="$REGTWEAK_DC_PASSWORD" --host-name=dc1 \
        --host-ip="$REGTWEAK_DC_IP" --option="interfaces=$REGTWEAK_DC_IP" \
        --option="bind interfaces only=yes" \
        --option="server services=-nbt -dns" >"$dir/provision.log" 2>&1; then
        echo "test domain: provisioning failed; the end of $dir/provision.log:" >&2
        tail -20 "$dir/provision.log" >&2
        regtweak_domain_unlock
        return 1
    fi
    # In a process group of its own, so that the stop can wait for every process samba made.
    setsid samba -F -s "$REGTWEAK_DC_DIR/etc/smb.conf" --maximum-runtime="$regtweak_dc_runtime" \
        </dev/null >"$dir/samba.log" 2>&1 &
    regtweak_dc_pid=$!
    export REGTWEAK_DC_PID=$regtweak_dc_pid
    # LDAP answers after 2 to 5 seconds; give it 30 at most.
    local tries
    for tries in $(seq 1 150); do
        if ldbsearch -H "$REGTWEAK_DC_URL" -U "$REGTWEAK_DC_ADMIN%$REGTWEAK_DC_PASSWORD" -b "" -s base \
            defaultNamingContext >/dev/null 2>&1; then
            return 0
        fi
        if ! kill -0 "$regtweak_dc_pid" 2>/dev/null; then
            echo "test domain: samba ended before it answered; the end of $dir/samba.log:" >&2
            tail -20 "$dir/samba.log" >&2
            regtweak_dc_pid=""
            regtweak_domain_unlock
            return 1
        fi
        sleep 0.2
    done
    echo "test domain: LDAP on $REGTWEAK_DC_IP did not answer within 30 seconds" >&2
    regtweak_domain_stop
    return 1
}

# Prints the new object's {GUID}.
regtweak_domain_gpo() {
    local name=$1 output
    output=$(samba-tool gpo create "$name" -H "$REGTWEAK_DC_URL" \
        -U "$REGTWEAK_DC_ADMIN%$REGTWEAK_DC_PASSWORD" 2>&1) || {
        echo "test domain: samba-tool gpo create failed: $output" >&2
        return 1
    }
    grep -o '{[0-9A-Fa-f-]\{36\}}' <<<"$output" | tail -1
}

# samba's first process ends the others when it is told to end; the stop waits up to 10 seconds for the
# last of them, then ends what is left of its group.
regtweak_domain_stop() {
    if [ -n "$regtweak_dc_pid" ]; then
        kill -TERM "$regtweak_dc_pid" 2>/dev/null || true
        wait "$regtweak_dc_pid" 2>/dev/null || true
        local tries
        for tries in $(seq 1 50); do
            pgrep -g "$regtweak_dc_pid" >/dev/null || break
            sleep 0.2
        done
        kill -KILL -- "-$regtweak_dc_pid" 2>/dev/null || true
        regtweak_dc_pid=""
    fi
    regtweak_domain_unlock
}

regtweak_domain_unlock() {
    if [ -n "$regtweak_dc_lock_fd" ]; then
        exec {regtweak_dc_lock_fd}>&-
        regtweak_dc_lock_fd=""
    fi
}
