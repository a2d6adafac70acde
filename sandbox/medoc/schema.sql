-- Tables of M.E.Doc's database Zvit.fdb that Tamblin and its tests use.
--
-- An isql script: it runs inside the connection of the database it is fed to, for example
--   isql-fb -q -user SYSDBA -i schema.sql /path/to/Zvit.fdb
-- after the database was created (see tests/support/FirebirdFixture.cpp, which creates a fresh
-- database and runs this file). Every statement ends with ";" and the script commits at its end.
-- Further tables go below the existing ones, each with a comment saying who needs it.

-- Documents. EXDOCID is the exchange id under which a document was created through automation;
-- the other columns are what a document list shows.
create table card (
    code        integer not null primary key,
    EXDOCID     varchar(64),
    FORMCODE    varchar(32),
    CHARCODE    varchar(32),
    IDPARENT    integer,
    CRTDATE     timestamp,
    PERDATE     date,
    FIRM_EDRPOU varchar(16)
);

create index card_exdocid on card (EXDOCID);

-- Journal of queries to the tax service: one row per query document.
create table govqry (
    code     integer,
    idorg    integer,
    IDPART   integer,
    TODATE   date,
    FORDATE  date,
    FILENAME varchar(255),
    CARDCODE integer,
    formcode integer
);

-- Numbers of the rows of govqry.
create generator gen_govqry_id;

commit;
