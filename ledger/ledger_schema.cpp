#include "ledger/ledger.h"

namespace ledger {

QString LedgerSchema() {
    return QStringLiteral(
        R"(-- The Tolbek ledger. First, as a role that may create roles (a superuser, or one with
-- CREATEROLE), the role of every station and each station's login:
--   CREATE ROLE tolbek_station NOLOGIN;
--   CREATE ROLE station5 LOGIN IN ROLE tolbek_station;
-- Then, as the database's owner, once (again changes nothing): tolbek-draw --ledger-schema | psql
-- And for each station, the name it pushes under and the login that may write for it:
--   INSERT INTO tolbek_stations (station, login) VALUES ('検査場5', 'station5');
CREATE EXTENSION IF NOT EXISTS pgcrypto;

DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tolbek_station') THEN
        CREATE ROLE tolbek_station NOLOGIN;
    END IF;
EXCEPTION WHEN insufficient_privilege THEN
    RAISE EXCEPTION 'the role tolbek_station is missing: have an administrator run CREATE ROLE tolbek_station NOLOGIN';
END $$;

-- Who may write for a station: its login, or a role its login is a member of.
CREATE TABLE IF NOT EXISTS tolbek_stations (
    station text PRIMARY KEY,
    login name NOT NULL
);

CREATE TABLE IF NOT EXISTS tolbek_ledger (
    position bigint PRIMARY KEY,           -- arrival order, set by the link trigger
    station text NOT NULL,
    local_number bigint NOT NULL,
    kind text NOT NULL,
    entry text NOT NULL,                   -- what the station's own hash covers
    local_hash text NOT NULL,
    received_at timestamptz NOT NULL,
    previous_hash text NOT NULL,
    hash text NOT NULL,
    -- Set by the link trigger: who sent it, and what reads select on, taken from the entry.
    written_by name NOT NULL,
    draw_number bigint,                    -- of a result: the draw it judges; of a signature: what it signs
    item text,                             -- of a lot's series (a result's: its draw's), a decision's
    level text,
    aql text,
    lot text,
    verdict text,
    UNIQUE (station, local_number)
);

DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM information_schema.columns
                   WHERE table_name = 'tolbek_ledger' AND column_name = 'written_by') THEN
        RAISE EXCEPTION 'tolbek_ledger was made by an earlier Tolbek and has no written_by: make a new ledger';
    END IF;
END $$;

-- The kinds of entry; a ledger made before the item master or signatures takes them from now on.
ALTER TABLE tolbek_ledger DROP CONSTRAINT IF EXISTS tolbek_ledger_kind_check;
ALTER TABLE tolbek_ledger ADD CONSTRAINT tolbek_ledger_kind_check
    CHECK (kind IN ('draw', 'result', 'decision', 'item', 'signature'));

CREATE INDEX IF NOT EXISTS tolbek_ledger_series ON tolbek_ledger (item, level, aql, position);
CREATE INDEX IF NOT EXISTS tolbek_ledger_listed ON tolbek_ledger (position) WHERE kind <> 'result';
CREATE INDEX IF NOT EXISTS tolbek_ledger_results ON tolbek_ledger (station, draw_number, local_number)
    WHERE kind = 'result';
CREATE INDEX IF NOT EXISTS tolbek_ledger_signatures ON tolbek_ledger (station, draw_number, local_number)
    WHERE kind = 'signature';

-- The value of a line key=value of an entry's text; null where it has none.
CREATE OR REPLACE FUNCTION tolbek_field(entry text, key text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT substring(entry FROM E'\n' || key || E'=([^\n]*)\n')
$$;

-- Each entry is linked here, one at a time across all stations, whatever a station sent for
-- the columns the trigger sets. It is refused unless it is the next of its station's own chain,
-- sent by a login that may write for that station; the same entry sent again is passed over.
CREATE OR REPLACE FUNCTION tolbek_ledger_link() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
    newest record;
    held record;
    drawn record;
    plan text;
    heading text;
BEGIN
    IF octet_length(NEW.entry) > 1048576 THEN
        RAISE EXCEPTION 'ステーション % の記録 % は 1 MB を超えています', NEW.station, NEW.local_number;
    END IF;
    IF NOT EXISTS (SELECT FROM tolbek_stations s WHERE s.station = NEW.station
                   AND pg_has_role(session_user, s.login, 'MEMBER')) THEN
        RAISE EXCEPTION 'ログイン % はステーション % の記録を送れません（tolbek_stations にありません）',
            session_user, NEW.station USING ERRCODE = 'insufficient_privilege';
    END IF;
    PERFORM pg_advisory_xact_lock(2859001);
    SELECT local_hash, written_by INTO held FROM tolbek_ledger
        WHERE station = NEW.station AND local_number = NEW.local_number;
    IF FOUND THEN
        IF held.local_hash = NEW.local_hash THEN
            RETURN NULL;  -- sent before, by this push's twin
        END IF;
        RAISE EXCEPTION 'ステーション % の記録 % は、台帳に別の内容ですでにあります（ログイン % が送信）。同じ名前のステーションが二つあります',
            NEW.station, NEW.local_number, held.written_by USING ERRCODE = 'unique_violation';
    END IF;
    IF encode(digest(convert_to(NEW.entry, 'UTF8'), 'sha256'), 'hex') <> NEW.local_hash THEN
        RAISE EXCEPTION 'entry % of station % does not match its hash', NEW.local_number, NEW.station;
    END IF;
    heading := CASE NEW.kind WHEN 'draw' THEN 'tolbek record' ELSE 'tolbek ' || NEW.kind END;
    IF split_part(NEW.entry, E'\n', 1) <> heading
       OR tolbek_field(NEW.entry, 'number') IS DISTINCT FROM NEW.local_number::text THEN
        RAISE EXCEPTION 'entry % of station % is not of its kind and number', NEW.local_number, NEW.station;
    END IF;
    SELECT local_number, local_hash INTO newest FROM tolbek_ledger WHERE station = NEW.station
        ORDER BY local_number DESC LIMIT 1;
    IF NEW.local_number <> coalesce(newest.local_number, 0) + 1
       OR tolbek_field(NEW.entry, 'previous') IS DISTINCT FROM coalesce(newest.local_hash, repeat('0', 64)) THEN
        RAISE EXCEPTION 'ステーション % の記録 % は、台帳にあるそのステーションの記録 % に続いていません',
            NEW.station, NEW.local_number, coalesce(newest.local_number, 0);
    END IF;

    NEW.written_by := session_user;
    NEW.draw_number := NULL;
    NEW.item := nullif(tolbek_field(NEW.entry, 'item'), '');
    NEW.lot := nullif(tolbek_field(NEW.entry, 'lot'), '');
    NEW.level := NULL;
    NEW.aql := NULL;
    NEW.verdict := NULL;
    IF NEW.kind = 'draw' THEN
        plan := tolbek_field(NEW.entry, 'plan');
        IF split_part(plan, ' ', 2) NOT IN ('', '-') THEN
            NEW.level := split_part(plan, ' ', 1);
            NEW.aql := split_part(plan, ' ', 2);
        END IF;
    ELSIF NEW.kind = 'result' THEN
        NEW.draw_number := tolbek_field(NEW.entry, 'draw')::bigint;
        NEW.verdict := tolbek_field(NEW.entry, 'verdict');
        SELECT item, level, aql INTO drawn FROM tolbek_ledger
            WHERE station = NEW.station AND local_number = NEW.draw_number AND kind = 'draw';
        NEW.item := coalesce(drawn.item, NEW.item);
        NEW.level := drawn.level;
        NEW.aql := drawn.aql;
    ELSIF NEW.kind = 'signature' THEN
        NEW.draw_number := tolbek_field(NEW.entry, 'entry')::bigint;
    ELSE
        NEW.level := tolbek_field(NEW.entry, 'level');
        NEW.aql := tolbek_field(NEW.entry, 'aql');
    END IF;

    SELECT position, hash INTO newest FROM tolbek_ledger ORDER BY position DESC LIMIT 1;
    NEW.position := coalesce(newest.position, 0) + 1;
    NEW.previous_hash := coalesce(newest.hash, repeat('0', 64));
    NEW.received_at := clock_timestamp();
    NEW.hash := encode(digest(convert_to(NEW.previous_hash || E'\n' || NEW.position || E'\n' ||
                                         NEW.station || E'\n' || NEW.local_number || E'\n' ||
                                         NEW.kind || E'\n' || NEW.local_hash, 'UTF8'),
                              'sha256'), 'hex');
    RETURN NEW;
END $$;

CREATE OR REPLACE FUNCTION tolbek_ledger_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the Tolbek ledger is never changed, only added to';
END $$;

DROP TRIGGER IF EXISTS tolbek_ledger_link ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_link BEFORE INSERT ON tolbek_ledger
    FOR EACH ROW EXECUTE FUNCTION tolbek_ledger_link();
DROP TRIGGER IF EXISTS tolbek_ledger_unchanged ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_unchanged BEFORE UPDATE OR DELETE ON tolbek_ledger
    FOR EACH ROW EXECUTE FUNCTION tolbek_ledger_refuse();
DROP TRIGGER IF EXISTS tolbek_ledger_kept ON tolbek_ledger;
CREATE TRIGGER tolbek_ledger_kept BEFORE TRUNCATE ON tolbek_ledger
    FOR EACH STATEMENT EXECUTE FUNCTION tolbek_ledger_refuse();

-- The ledger's head as each station saw it at a push, signed with the station's key: a note of
-- the ledger's size and the hash of its newest entry. Taken only from a login that may write for
-- the station, and only of a head the ledger holds.
CREATE TABLE IF NOT EXISTS tolbek_checkpoints (
    station text NOT NULL,
    position bigint NOT NULL,
    hash text NOT NULL,
    note text NOT NULL,
    verifier_key text NOT NULL,
    signed_by name NOT NULL DEFAULT session_user,
    received_at timestamptz NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (station, position)
);

CREATE OR REPLACE FUNCTION tolbek_checkpoint_taken() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
BEGIN
    IF NOT EXISTS (SELECT FROM tolbek_stations s WHERE s.station = NEW.station
                   AND pg_has_role(session_user, s.login, 'MEMBER')) THEN
        RAISE EXCEPTION 'ログイン % はステーション % の署名を送れません（tolbek_stations にありません）',
            session_user, NEW.station USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT EXISTS (SELECT FROM tolbek_ledger WHERE position = NEW.position AND hash = NEW.hash) THEN
        RAISE EXCEPTION 'the ledger holds no entry % with that hash', NEW.position;
    END IF;
    IF octet_length(NEW.note) > 4096 OR octet_length(NEW.verifier_key) > 1024 THEN
        RAISE EXCEPTION 'a checkpoint of station % is larger than any Tolbek signs', NEW.station;
    END IF;
    NEW.signed_by := session_user;
    NEW.received_at := clock_timestamp();
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS tolbek_checkpoint_taken ON tolbek_checkpoints;
CREATE TRIGGER tolbek_checkpoint_taken BEFORE INSERT ON tolbek_checkpoints
    FOR EACH ROW EXECUTE FUNCTION tolbek_checkpoint_taken();
DROP TRIGGER IF EXISTS tolbek_checkpoints_unchanged ON tolbek_checkpoints;
CREATE TRIGGER tolbek_checkpoints_unchanged BEFORE UPDATE OR DELETE ON tolbek_checkpoints
    FOR EACH ROW EXECUTE FUNCTION tolbek_ledger_refuse();
DROP TRIGGER IF EXISTS tolbek_checkpoints_kept ON tolbek_checkpoints;
CREATE TRIGGER tolbek_checkpoints_kept BEFORE TRUNCATE ON tolbek_checkpoints
    FOR EACH STATEMENT EXECUTE FUNCTION tolbek_ledger_refuse();

REVOKE ALL ON tolbek_ledger, tolbek_stations, tolbek_checkpoints FROM PUBLIC;
REVOKE ALL ON tolbek_ledger, tolbek_stations, tolbek_checkpoints FROM tolbek_station;
GRANT SELECT, INSERT ON tolbek_ledger, tolbek_checkpoints TO tolbek_station;
GRANT SELECT ON tolbek_stations TO tolbek_station;
)");
}

}  // namespace ledger
