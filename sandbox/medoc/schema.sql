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

-- The M.E.Doc stand-in (sandbox/medoc) keeps the rest of its documents in the tables below.

-- Firms it knows: selectfirm answers true only for an EDRPOU and branch found here, SeekOrg
-- answers the id.
create table firm (
    id     integer not null primary key,
    edrpou varchar(16) not null,
    dept   integer default 0 not null,
    name   varchar(250)
);

create unique index firm_edrpou_dept on firm (edrpou, dept);

-- Table rows of documents, one field value per row; rowno counts from 1 within table tabno.
create table docrow (
    cardcode   integer not null,
    tabno      integer not null,
    rowno      integer not null,
    fieldname  varchar(31) not null,
    fieldvalue varchar(1000),
    primary key (cardcode, tabno, rowno, fieldname)
);

-- Header fields of documents ("EDR_POK", "N11", "DOCDATE", ...).
create table docfield (
    cardcode   integer not null,
    fieldname  varchar(31) not null,
    fieldvalue varchar(1000),
    primary key (cardcode, fieldname)
);

-- Register of primary documents read by GetPrimaryReestr: document type (10100 ...),
-- direction (1 outgoing, 2 incoming), date and the document's card code.
create table reestr (
    id          integer not null primary key,
    firm_edrpou varchar(16) not null,
    doctype     integer not null,
    direction   integer not null,
    docdate     date not null,
    cardcode    integer not null
);

commit;

-- M.E.Doc's users: a start with -user and -pass is let in only with a pair found here (when the
-- table holds any user; a database without users lets every start in).
create table medoc_user (
    login    varchar(64) not null primary key,
    password varchar(64) not null
);

commit;
